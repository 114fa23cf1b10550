// How a notice is presented, the same in the banner and the notification
// centre: its kind's icon and colour, and where opening it leads. A member
// who may not manage is sent to the items instead of the stock screen.
#pragma once

#include "core/database/generated/app_notifications_table.h"
#include "features/notifications/data/notification_kind.h"
#include "features/notifications/presentation/stock_notice_destination.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace morvado {

// A Material icon name.
QString notificationIcon(NotificationKind kind);
// `dark`: the colour on a dark background.
QColor notificationColor(NotificationKind kind, bool dark);
// None when the notice has no route.
std::optional<QString> notificationRoute(const AppNotification& notice, bool canManage,
                                         const StockNoticeDestination& stock);
struct NotificationNavigation {
  std::function<void(const QString&)> go;    // replaces the current location
  std::function<void(const QString&)> push;  // opens on top; back returns
};

// The stock screen opens over the current screen, any other route replaces it.
void followNotificationRoute(const QString& route, const NotificationNavigation& navigation,
                             const StockNoticeDestination& stock);

// A route that begins with the stock screen's path; opening one pushes it over the current screen.
bool isStockRoute(const QString& route, const StockNoticeDestination& stock);

}  // namespace morvado
