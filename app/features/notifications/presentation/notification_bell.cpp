/*
 * Draws a tool button whose icon, tooltip and badge all follow one number, the unread count. The
 * constructor builds the badge, subscribes to the count and shows its present value; later changes
 * arrive through showCount, which ends in placeBadge. No layout manages the badge, so the resize
 * handler has to call placeBadge as well.
 */
#include "features/notifications/presentation/notification_bell.h"

#include "core/widgets/material_icon.h"
#include "features/notifications/data/notification_feed.h"

#include <QLabel>

namespace morvado {

namespace {

constexpr int kBellIconSize = 22;
constexpr int kBellButtonSize = 40;
constexpr int kBellBadgeHeight = 16;
constexpr int kBellCountsUpTo = 99;
const QColor kBellBadgeRed(0xD3, 0x2F, 0x2F);

}  // namespace

NotificationBell::NotificationBell(ProviderContainer& container, std::function<void()> open, QWidget* parent)
    : QToolButton(parent), container_(container), badge_(new QLabel(this)) {
  setObjectName(QStringLiteral("notificationBell"));
  setAutoRaise(true);
  setIconSize(QSize(kBellIconSize, kBellIconSize));
  setFixedSize(kBellButtonSize, kBellButtonSize);
  setCursor(Qt::PointingHandCursor);
  badge_->setObjectName(QStringLiteral("notificationBellBadge"));
  badge_->setAlignment(Qt::AlignCenter);
  // The badge lies over the button and would otherwise take the clicks that land on it.
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A radius of half the height, 8 for 16, makes a square badge a circle and a wider one a pill.
  badge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px; font-size: 10px; "
                                       "font-weight: 700; padding: 0 4px;")
                            .arg(kBellBadgeRed.name())
                            .arg(kBellBadgeHeight / 2));
  connect(this, &QToolButton::clicked, this, [open = std::move(open)] { open(); });
  // The callback captures this, so the subscription must end with the widget.
  keepUntilDestroyed(this, container_.listen(unreadNotificationCountProvider, [this](int unread) { showCount(unread); }));
  // Gives the bell its first icon and badge without waiting for the count to change.
  showCount(container_.read(unreadNotificationCountProvider));
}

void NotificationBell::showCount(int unread) {
  iconName_ = unread > 0 ? QStringLiteral("notifications_active") : QStringLiteral("notifications_none");
  setIcon(materialIcon(iconName_, kBellIconSize, IconStyle::outlined, palette().color(QPalette::WindowText)));
  setToolTip(unread != 0 ? QString::number(unread) + QStringLiteral(" unread notifications") : QStringLiteral("Notifications"));
  badge_->setText(unread > kBellCountsUpTo ? QStringLiteral("99+") : QString::number(unread));
  badge_->setVisible(unread > 0);
  badge_->adjustSize();
  // The width follows the text just set, but never goes below the height, so a single digit keeps
  // a round badge.
  badge_->resize(std::max(kBellBadgeHeight, badge_->sizeHint().width()), kBellBadgeHeight);
  placeBadge();
}

void NotificationBell::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  placeBadge();
}

// Over the bell's upper right, inside the button so nothing clips it.
void NotificationBell::placeBadge() {
  // A badge 26 wide on the 40 wide button starts at x 14. One wider than the button would start at
  // 0, not left of the edge.
  badge_->move(std::max(0, width() - badge_->width()), 0);
  badge_->raise();
}

}  // namespace morvado
