// The register's side of the waiter link as the settings show it: whether the
// waiter server is switched on (`waiter_server_enabled`), whether it runs, and
// the phones paired with it. The LAN server itself arrives with the waiter
// link; until then nothing runs and no phone is paired.
//
//   co_await container.notifier(waiterServerProvider)->stop();   // before this device turns waiter phone
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct WaiterDevice {
  QString id;
  QString name;
  bool operator==(const WaiterDevice&) const = default;
};

struct WaiterServerState {
  bool enabled = false;
  bool running = false;
  std::optional<QString> error;
  std::vector<WaiterDevice> devices;
  bool operator==(const WaiterServerState&) const = default;
};

class WaiterServerNotifier : public StateNotifier<WaiterServerState> {
 public:
  static constexpr const char* kEnabledKey = "waiter_server_enabled";

  // Loads the switch; a stray value of another type reads as off.
  explicit WaiterServerNotifier(std::shared_ptr<Preferences> preferences);

  // Closes the server when one runs and clears its error; `enabled` stays as stored.
  Task<void> stop();

 private:
  static Task<void> loadEnabled(WaiterServerNotifier* self, LifetimeWatch alive);

  std::shared_ptr<Preferences> preferences_;
};

inline const StateNotifierProvider<WaiterServerNotifier> waiterServerProvider{
    "waiterServerProvider",
    [](Ref& ref) { return std::make_shared<WaiterServerNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
