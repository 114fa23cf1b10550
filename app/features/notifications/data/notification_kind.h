// The kinds of in-app notice, stored in app_notifications.kind by their
// storage text; a text that names no kind reads as info.
#pragma once

#include <QString>

namespace morvado {

enum class NotificationKind { lowStock, outOfStock, update, info };

// "low_stock", "out_of_stock", "update", "info".
QString notificationKindStorage(NotificationKind kind);
NotificationKind notificationKindFromStorage(const QString& text);

}  // namespace morvado
