/*
 * Compares each list with the highest id of the lists before it, raises that mark, then returns
 * the unread notices above the old mark in list order.
 */
#include "features/notifications/data/new_notification_tracker.h"

#include <algorithm>

namespace morvado {

std::vector<AppNotification> NewNotificationTracker::take(const std::vector<AppNotification>& list, bool popups) {
  std::int64_t highest = 0;
  for (const AppNotification& notice : list) highest = std::max(highest, notice.id);
  const std::optional<std::int64_t> previous = lastSeenId_;
  // The mark never falls: at 10, ids 12 and 9 raise it to 12, and an empty list leaves it. An
  // empty first list sets it to 0.
  lastSeenId_ = std::max(previous.value_or(highest), highest);
  if (!previous || !popups) return {};
  std::vector<AppNotification> fresh;
  std::copy_if(list.begin(), list.end(), std::back_inserter(fresh),
               [seen = *previous](const AppNotification& notice) { return notice.id > seen && !notice.readAt; });
  return fresh;
}

}  // namespace morvado
