/*
 * Lays out one horizontal row: a title column that takes the spare width, with buttons around it.
 * The back button goes in at the front, later buttons go to the end, and the overflow menu is
 * created by the first menu entry and stays last. Callers may therefore add buttons and menu
 * entries in any order. The callbacks live in connections bound to the bar and end with it; they
 * are called without a check, so they must not be empty.
 */
#include "features/waiter/presentation/waiter_phone_bar.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kWaiterBarIconSize = 22;

QToolButton* barIconButton(const QString& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  // The colour is read from the parent's palette once, when the button is made.
  button->setIcon(materialIcon(icon, kWaiterBarIconSize, IconStyle::outlined, parent->palette().windowText().color()));
  button->setIconSize(QSize(kWaiterBarIconSize, kWaiterBarIconSize));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

WaiterPhoneBar::WaiterPhoneBar(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("waiterPhoneBar"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 6, 4, 6);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("waiterBarTitle"));
  setTextStyle(title_, TextStyle::titleLarge);
  subtitle_ = new QLabel(this);
  subtitle_->setObjectName(QStringLiteral("waiterBarSubtitle"));
  setTextStyle(subtitle_, TextStyle::bodySmall);
  // A hidden label takes no room in the layout, so until setSubtitle is called the column is just
  // the title.
  subtitle_->hide();
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  row_->addLayout(titles, 1);
}

void WaiterPhoneBar::setSubtitle(const QString& text) {
  subtitle_->setText(text);
  // Shown from the first call on, even for an empty text; nothing here hides the line again.
  subtitle_->setVisible(true);
}

void WaiterPhoneBar::setTitle(const QString& text) { title_->setText(text); }

QToolButton* WaiterPhoneBar::addBackButton(std::function<void()> onBack) {
  auto* back = barIconButton(QStringLiteral("arrow_back"), this);
  back->setObjectName(QStringLiteral("waiterBack"));
  back->setToolTip(QStringLiteral("Back"));
  connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
  // Index 0 puts it before the title even when other buttons were added first.
  row_->insertWidget(0, back);
  return back;
}

QPushButton* WaiterPhoneBar::addTextButton(const QString& label, std::function<void()> onPressed) {
  auto* button = new QPushButton(label, this);
  setButtonKind(button, ButtonKind::text);
  connect(button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
  // Keeps the menu button last. With the title column, one button and the menu, count is 3, so the
  // new button goes in at index 2 and the menu moves to 3. Without a menu this simply appends.
  row_->insertWidget(row_->count() - (menuButton_ ? 1 : 0), button);
  return button;
}

QToolButton* WaiterPhoneBar::addIconButton(const QString& icon, const QString& tooltip,
                                           std::function<void()> onPressed) {
  auto* button = barIconButton(icon, this);
  button->setToolTip(tooltip);
  connect(button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
  row_->insertWidget(row_->count() - (menuButton_ ? 1 : 0), button);
  return button;
}

void WaiterPhoneBar::addMenuEntry(const QString& label, std::function<void()> onChosen) {
  // Until the first entry there is no menu button, and menu() and menuButton() return null.
  if (!menuButton_) {
    menu_ = new QMenu(this);
    menuButton_ = barIconButton(QStringLiteral("more_vert"), this);
    menuButton_->setObjectName(QStringLiteral("waiterMenuButton"));
    menuButton_->setToolTip(QStringLiteral("More"));
    menuButton_->setMenu(menu_);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    row_->addWidget(menuButton_);
  }
  QAction* entry = menu_->addAction(label);
  // Queued: the menu closes first, and the entry may replace this screen.
  connect(entry, &QAction::triggered, this, [onChosen = std::move(onChosen)] { onChosen(); }, Qt::QueuedConnection);
}

}  // namespace morvado
