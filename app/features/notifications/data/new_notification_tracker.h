// Which notices of a new list deserve a banner: unread ones with an id above
// every id seen in the lists before. The first list only sets the mark, so
// what was there at start never pops up; a list seen while pop-ups are off
// moves the mark all the same, so its notices never pop up later.
//
//   NewNotificationTracker tracker;
//   std::vector<AppNotification> fresh = tracker.take(list, prefs.popups);   // newest first
#pragma once

#include "core/database/generated/app_notifications_table.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

class NewNotificationTracker {
 public:
  std::vector<AppNotification> take(const std::vector<AppNotification>& list, bool popups);

  std::optional<std::int64_t> lastSeenId() const { return lastSeenId_; }

 private:
  std::optional<std::int64_t> lastSeenId_;
};

}  // namespace morvado
