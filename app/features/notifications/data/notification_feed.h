// The notices as the user sees them: the 300 newest, newest first (a notice
// updated in place keeps its place), without the stock ones while stock alerts
// or the shop's stock management are off; and how many of those are unread.
// Both follow the table through its watch query.
//
//   const AsyncValue<std::vector<AppNotification>>& shown = container.read(notificationsProvider);
//   const int unread = container.read(unreadNotificationCountProvider);   // 0 while loading or failed
#pragma once

#include "core/database/generated/app_notifications_table.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <vector>

namespace morvado {

inline constexpr int kNotificationFeedLimit = 300;

// Loading and failure pass through as they are.
extern const Provider<AsyncValue<std::vector<AppNotification>>> notificationsProvider;

extern const Provider<int> unreadNotificationCountProvider;

}  // namespace morvado
