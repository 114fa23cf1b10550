/*
 * Builds a page from Qt widgets that puts a failure text and a single button on a centred card.
 * The constructor does the work in order: it fills the card from top to bottom, wires the button
 * to the caller's callback or to an exit of the event loop, then nests the card between stretches
 * inside a scroll view, so a long error stays reachable in a small window. Only the pointer to the
 * button is kept afterwards.
 */
#include "app/startup_error_screen.h"

#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kCardMaxWidth = 540;

}  // namespace

QString StartupErrorScreen::messageFor(const QString& error) {
  // The error is joined on rather than filled in with arg(), so a "%1" inside it stays as it is.
  return QStringLiteral("The application failed to start due to a system configuration error:\n\n") + error +
         QStringLiteral("\n\n💡 Common Solutions:\n1. Missing C++ Runtime: If this is a fresh Windows install, please "
                        "download and install the Visual C++ 2015-2022 Redistributable (x64) from Microsoft.\n2. "
                        "Permissions: Ensure the application has read/write access to your Documents folder.");
}

StartupErrorScreen::StartupErrorScreen(const QString& error, std::function<void()> closeApp, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("startupError"));
  // A QWidget subclass does not paint the background of its style sheet without this attribute,
  // and the dark page colour would be missing.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#startupError { background: #111827; } #startupCard { background: #1F2937; "
                               "border-radius: 16px; } QLabel { color: #F9FAFB; }"));
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("startupCard"));
  card->setMaximumWidth(kCardMaxWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(14);
  auto* icon = new MaterialIcon(QStringLiteral("error"), 48, IconStyle::filled, card);
  icon->setColor(QColor(0xEF, 0x44, 0x44));
  auto* title = new QLabel(QStringLiteral("Startup Initialization Failed"), card);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  auto* message = new QLabel(messageFor(error), card);
  message->setObjectName(QStringLiteral("startupErrorMessage"));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  // Makes the error selectable, so it can be copied from the page.
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  close_ = new QPushButton(QStringLiteral("Close App"), card);
  close_->setIcon(materialIcon(QStringLiteral("close"), 18, IconStyle::filled, Qt::white));
  close_->setStyleSheet(QStringLiteral("background: #DC2626; color: white; border-radius: 10px; padding: 10px 18px;"));
  // The callback moves into the lambda and lives as long as the connection. An empty std::function
  // tests false and takes the exit branch, which has an effect only while the event loop is
  // running.
  connect(close_, &QPushButton::clicked, this, [closeApp = std::move(closeApp)] {
    if (closeApp) {
      closeApp();
    } else {
      QCoreApplication::exit(1);
    }
  });
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(message);
  column->addWidget(close_, 0, Qt::AlignHCenter);

  // Stretches beside the card rather than an alignment, so the wrapped
  // message gets the height its width needs.
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(card);
  row->addStretch();
  auto* page = new QWidget;
  auto* centred = new QVBoxLayout(page);
  centred->addStretch();
  // Adding the row to the page's layout also makes the page the parent of the card, which was
  // created without one.
  centred->addLayout(row);
  centred->addStretch();
  auto* scroll = new DampedScrollView(page, 80, nullptr, this);
  // Lets the page grow to the size of the viewport; at its own size the stretches would have no
  // spare room to centre the card in.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

}  // namespace morvado
