#include "core/router/pushed_page.h"

#include "core/widgets/material_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

PushedPage::PushedPage(QWidget* page, std::function<void()> back, QWidget* parent)
    : QWidget(parent), page_(page), back_(std::move(back)) {
  setObjectName(QStringLiteral("pushedPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!page_->property(kOwnBackControl).toBool()) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 0);
    backButton_ = new QToolButton(this);
    backButton_->setObjectName(QStringLiteral("pageBackButton"));
    backButton_->setText(QStringLiteral("Back"));
    backButton_->setToolTip(QStringLiteral("Back (Esc)"));
    backButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backButton_->setAutoRaise(true);
    backButton_->setCursor(Qt::PointingHandCursor);
    backButton_->setIcon(materialIcon(QStringLiteral("arrow_back"), 20, IconStyle::filled,
                                      palette().color(QPalette::WindowText)));
    backButton_->setIconSize(QSize(20, 20));
    connect(backButton_, &QToolButton::clicked, this, [this] { back_(); });
    bar->addWidget(backButton_);
    bar->addStretch();
    column->addLayout(bar);
  }
  page_->setParent(this);
  column->addWidget(page_, 1);
  // Alt+Left as the platform names it nowhere in particular, and the keyboard's own back key.
  for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
    auto* backKey = new QShortcut(keys, this, this, [this] { back_(); });
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
  }
  qApp->installEventFilter(this);
}

PushedPage::~PushedPage() { qApp->removeEventFilter(this); }

// With the focus nowhere (the control that had it went with the page below),
// the page takes it, so its keys work at once.
void PushedPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || (focused != this && !isAncestorOf(focused) && !focused->isVisible())) setFocus();
}

// Escape that nothing on the page took (a field, an open list) goes back.
void PushedPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    back_();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The mouse's back button anywhere on the page, also over a control that takes clicks.
bool PushedPage::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) || !isVisible()) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) return false;
  if (event->type() == QEvent::MouseButtonPress) back_();
  return true;
}

}  // namespace morvado
