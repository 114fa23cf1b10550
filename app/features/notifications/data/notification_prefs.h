// What the user wants to see of the notices: the low-stock and out-of-stock
// ones ("notif_stock_alerts") and a banner when a new one arrives
// ("notif_popups"), both on until switched off. The notices themselves are
// kept up to date either way; these only filter what is shown.
//
//   const NotificationPrefs& prefs = container.read(notificationPrefsProvider);
//   spawn(container.notifier(notificationPrefsProvider)->setPopups(!prefs.popups));
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <memory>
#include <optional>

namespace morvado {

inline constexpr const char* kNotifStockAlertsKey = "notif_stock_alerts";
inline constexpr const char* kNotifPopupsKey = "notif_popups";

struct NotificationPrefs {
  bool stockAlerts = true;
  bool popups = true;

  struct Changes {
    std::optional<bool> stockAlerts{};
    std::optional<bool> popups{};
  };
  NotificationPrefs copyWith(Changes changes) const {
    return {.stockAlerts = changes.stockAlerts.value_or(stockAlerts), .popups = changes.popups.value_or(popups)};
  }
  bool operator==(const NotificationPrefs&) const = default;
};

class NotificationPrefsNotifier : public StateNotifier<NotificationPrefs> {
 public:
  explicit NotificationPrefsNotifier(std::shared_ptr<Preferences> preferences);

  // Each shows the new value at once, then stores it; a value set before the
  // stored ones were read wins over what is read.
  Task<void> setStockAlerts(bool value);
  Task<void> setPopups(bool value);

 private:
  static Task<void> loadStored(NotificationPrefsNotifier* self, LifetimeWatch alive);
  static Task<void> store(std::shared_ptr<Preferences> preferences, QString key, bool value);

  std::shared_ptr<Preferences> preferences_;
  bool stockAlertsSet_ = false;
  bool popupsSet_ = false;
};

extern const StateNotifierProvider<NotificationPrefsNotifier> notificationPrefsProvider;

}  // namespace morvado
