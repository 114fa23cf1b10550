/*
 * Shows a scrolling page with the update card and one contact card each for WhatsApp and email.
 * build() makes the whole page, once from the constructor and again whenever themeModeProvider
 * changes, replacing the view held in content_. contactCard() names its widgets after the card's
 * label, and copyButton() and openButton() find them again by those names.
 */
#include "features/support/presentation/support_screen.h"

#include "core/services/url_launcher.h"
#include "core/utils/build_settings.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/update/app_update_info_card.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kSupportShot{"support", [](ProviderContainer& container) -> QWidget* {
                                      return new SupportScreen(container);
                                    }};

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
  return label;
}

// Puts a colour in style sheet form: #25D366 with alpha 0.25 gives "rgba(37, 211, 102, 0.25)".
QString rgba(const QColor& colour, double alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace

SupportScreen::SupportScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  // build() adds its view to layout(), so the layout has to be in place before the first call.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  build();
  // The email card follows the brand colour of the mode.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { build(); }));
}

// Every call replaces all the widgets of the page, so pointers from copyButton() or openButton()
// do not outlast a change of theme mode.
void SupportScreen::build() {
  // Read before the old view is deleted, and 0 on the first build, when content_ is still null.
  // The cast holds because content_ is only ever set to a DampedScrollView, further down.
  const int scrolled = content_ ? static_cast<DampedScrollView*>(content_)->verticalScrollBar()->value() : 0;
  // Deleted at once rather than later, so that findChild() cannot meet the old buttons beside new
  // ones of the same name. On the first build this deletes null, which does nothing.
  delete content_;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 40);
  column->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("Support"), page);
  title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 800;"));
  auto* description = new QLabel(QStringLiteral("Get help with Morvado, check for updates and talk to our team."), page);
  setTextStyle(description, TextStyle::bodySmall);
  description->setStyleSheet(QStringLiteral("font-size: 13px;"));
  column->addWidget(title);
  column->addWidget(description);

  column->addSpacing(28);
  column->addWidget(sectionLabel(QStringLiteral("App version & updates"), page));
  column->addSpacing(10);
  column->addWidget(new AppUpdateInfoCard(container_, page));

  column->addSpacing(28);
  column->addWidget(sectionLabel(QStringLiteral("Contact support"), page));
  column->addSpacing(10);
  const QString email = QString::fromUtf8(build::kSupportEmailAddress);
  // Here the text shown and copied is the number, while Open uses the chat link.
  column->addWidget(contactCard(page, QStringLiteral("WhatsApp"), QString::fromUtf8(build::kSupportWhatsAppNumber),
                                QStringLiteral("chat_bubble"), QColor(QString::fromLatin1(kWhatsAppGreen)),
                                QString::fromUtf8(build::kSupportWhatsAppChatUrl)));
  column->addSpacing(12);
  column->addWidget(contactCard(page, QStringLiteral("Email"), email, QStringLiteral("mail"),
                                AppTheme::primaryFor(container_.read(themeModeProvider)),
                                QStringLiteral("mailto:") + email));
  column->addStretch();
  auto* scroll = new DampedScrollView(page, 160, nullptr, this);
  scroll->setWidgetResizable(true);
  content_ = scroll;
  layout()->addWidget(scroll);
  scroll->verticalScrollBar()->setValue(scrolled);
}

// `value` is both shown and copied, `link` is what Open launches. The label becomes part of the
// object names, so it must differ from card to card and suit a style sheet selector, which rules
// out spaces.
QWidget* SupportScreen::contactCard(QWidget* parent, const QString& label, const QString& value, const QString& icon,
                                    const QColor& accent, const QString& link) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("contactCard_") + label);
  // The selector names the card itself, for example #contactCard_Email, so that the border is not
  // inherited by the frames and labels inside it.
  card->setStyleSheet(QStringLiteral("#%1 { background: palette(base); border: 1px solid %2; border-radius: 12px; }")
                          .arg(card->objectName(), rgba(accent, 0.25)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 14, 12);
  auto* iconBox = new QFrame(card);
  iconBox->setFixedSize(34, 34);
  iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(rgba(accent, 0.12)));
  auto* iconLayout = new QHBoxLayout(iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  auto* glyph = new MaterialIcon(icon, 18, IconStyle::outlined, iconBox);
  glyph->setColor(accent);
  iconLayout->addWidget(glyph, 0, Qt::AlignCenter);

  auto* texts = new QVBoxLayout;
  auto* caption = new QLabel(label, card);
  caption->setObjectName(QStringLiteral("caption_") + label);
  setTextStyle(caption, TextStyle::bodySmall);  // the secondary text colour
  caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
  auto* shown = new QLabel(value, card);
  shown->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700;"));
  texts->addWidget(caption);
  texts->addWidget(shown);

  auto* copy = new QPushButton(QStringLiteral("Copy"), card);
  copy->setObjectName(QStringLiteral("copy_") + label);
  setButtonKind(copy, ButtonKind::text);
  auto* open = new QPushButton(QStringLiteral("Open"), card);
  open->setObjectName(QStringLiteral("open_") + label);
  setButtonKind(open, ButtonKind::filled);
  // The text is captured by copy, because the parameter is a reference that may be gone by the
  // time of a click.
  connect(copy, &QPushButton::clicked, this, [value] {
    QApplication::clipboard()->setText(value);
    showAppSnackBar(QStringLiteral("Copied"), QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
  });
  // The launcher is read from the container at the click, not when the card is built.
  connect(open, &QPushButton::clicked, this, [this, link] { spawn(container_.read(urlLauncherProvider)->openExternal(link)); });

  row->addWidget(iconBox);
  row->addSpacing(12);
  row->addLayout(texts, 1);
  row->addWidget(copy);
  row->addWidget(open);
  return card;
}

// `card` is the label exactly as given to contactCard(): "Email" finds copy_Email. Null when no
// card has that label.
QPushButton* SupportScreen::copyButton(const QString& card) const {
  return findChild<QPushButton*>(QStringLiteral("copy_") + card);
}

// Same lookup as copyButton(), with the same null for an unknown label.
QPushButton* SupportScreen::openButton(const QString& card) const {
  return findChild<QPushButton*>(QStringLiteral("open_") + card);
}

}  // namespace morvado
