/*
 * Turns a notice's kind into an icon and a colour, and its route into a destination. Opening takes
 * two steps: notificationRoute picks the target that fits the member's rights, then
 * followNotificationRoute pushes it or goes to it. Both steps rely on isStockRoute to tell stock
 * routes from the rest.
 */
#include "features/notifications/presentation/notification_look.h"

namespace morvado {

namespace {

const QColor kOutOfStockRed(0xE5, 0x3E, 0x3E);
const QColor kLowStockOrange(0xED, 0x89, 0x36);
const QColor kNoticeIndigo(0x1A, 0x22, 0x7F);
const QColor kNoticeIndigoOnDark(0x9B, 0xA3, 0xFF);

}  // namespace

QString notificationIcon(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::outOfStock: return QStringLiteral("remove_shopping_cart");
    case NotificationKind::lowStock: return QStringLiteral("inventory_2");
    case NotificationKind::update: return QStringLiteral("system_update_alt");
    case NotificationKind::info: return QStringLiteral("notifications_none");
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind is not handled.
  return QStringLiteral("notifications_none");
}

QColor notificationColor(NotificationKind kind, bool dark) {
  switch (kind) {
    case NotificationKind::outOfStock: return kOutOfStockRed;
    case NotificationKind::lowStock: return kLowStockOrange;
    // These kinds share the indigo, the only colour here that depends on dark.
    case NotificationKind::update:
    case NotificationKind::info: break;
  }
  return dark ? kNoticeIndigoOnDark : kNoticeIndigo;
}

bool isStockRoute(const QString& route, const StockNoticeDestination& stock) {
  // A prefix test, so pages below the stock screen count too: with "/stock" as its path,
  // "/stock/low" matches.
  return route.startsWith(stock.stockScreen);
}

void followNotificationRoute(const QString& route, const NotificationNavigation& navigation,
                             const StockNoticeDestination& stock) {
  if (isStockRoute(route, stock)) {
    navigation.push(route);
  } else {
    navigation.go(route);
  }
}

std::optional<QString> notificationRoute(const AppNotification& notice, bool canManage,
                                         const StockNoticeDestination& stock) {
  if (!notice.route) return std::nullopt;
  // The items path replaces the whole route, so whatever followed the stock screen's path is
  // dropped.
  if (isStockRoute(*notice.route, stock) && !canManage) return stock.items;
  return notice.route;
}

}  // namespace morvado
