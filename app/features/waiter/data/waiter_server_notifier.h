// WaiterServerNotifier: the register's waiter service for phones and kitchen
// screens on the shop's LAN. It owns the HTTP listener (TCP 8737, answered by
// WaiterApi), the discovery responder (UDP 8738), the six-digit pairing code,
// the paired devices with their approval and the recent waiter orders; its
// state is one WaiterServerState, replaced whole on every change.
//
//   auto server = container.notifier(waiterServerProvider);
//   co_await server->setEnabled(true);        // stores the switch and starts listening
//   co_await server->approve(device.tokenHash);
//   co_await server->stop();                  // before this device turns waiter phone
//
// The stored code, devices and switch are read once at creation; every
// operation waits for that first, so nothing runs on an unloaded list.
// Preferences: `waiter_server_enabled`, `waiter_pairing_code`, `waiter_devices_v1`.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/task.h"
#include "features/waiter/data/http_server.h"
#include "features/waiter/data/waiter_server_state.h"

#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QUdpSocket;

namespace morvado {

class WaiterApi;

// Where the service listens and how long it waits on a client; tests and tools
// pick other ports (0: any free one) and shorter deadlines.
struct WaiterServerBinding {
  QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
  quint16 httpPort = 8737;
  quint16 discoveryPort = 8738;
  HttpServerLimits limits;
};

extern const Provider<WaiterServerBinding> waiterServerBindingProvider;

class WaiterServerNotifier : public StateNotifier<WaiterServerState>,
                             public std::enable_shared_from_this<WaiterServerNotifier> {
 public:
  static constexpr const char* kEnabledKey = "waiter_server_enabled";
  static constexpr const char* kPairingCodeKey = "waiter_pairing_code";
  static constexpr const char* kDevicesKey = "waiter_devices_v1";
  // The discovery question a phone sends; the answer is the info record.
  static constexpr const char* kDiscoveryQuestion = "TPUQZSE_EKWQZK_XVQYCJNO";
  static constexpr std::chrono::seconds kSeenShownEvery{5};

  WaiterServerNotifier(ProviderContainer& container, std::shared_ptr<Preferences> preferences,
                       WaiterServerBinding binding);
  ~WaiterServerNotifier() override;

  // Binds the listener and the discovery socket; a busy port leaves the
  // service failed with the sentence in `error`. Nothing when already bound.
  Task<void> start();
  // Drops open connections and closes both sockets; `enabled` stays.
  Task<void> stop();
  Task<void> startIfEnabled();
  // Stores the switch, then starts or stops.
  Task<void> setEnabled(bool enabled);
  Task<void> approve(QString tokenHash);
  // Removes the device: its next request is refused as not paired.
  Task<void> revoke(QString tokenHash);
  // Devices already paired keep working.
  Task<void> regenerateCode();
  Task<WaiterServerState> refreshAddresses();

  std::optional<quint16> boundPort() const;
  std::optional<quint16> discoveryPort() const;
  void dispose() override;

  // For the request handler.
  Task<void> ready() const;
  WaiterApi& api() const { return *api_; }
  ProviderContainer& container() const { return container_; }
  // {"app", "protocol", "shop", "port", "requiresPin"}.
  nlohmann::ordered_json info() const;
  // The trimmed shop name, "Morvado" when blank.
  QString shopName() const;
  // Every device of that digest replaced by change(device); not stored.
  void updateDevice(const QString& tokenHash, const std::function<WaiterDevice(const WaiterDevice&)>& change);
  // A request of the device was accepted now. The state takes the times of
  // all devices seen at most every few seconds: phones poll all day, and each
  // change of the state wakes every screen that watches it.
  void markSeen(const QString& tokenHash, const QDateTime& at);
  void addDevice(WaiterDevice device);
  Task<void> saveDevices();
  // The order at the head of `recent`, which keeps the newest 30.
  void recordOrder(WaiterOrderEvent event);

 private:
  static Task<void> load(WaiterServerNotifier* self, LifetimeWatch alive, Completer<void> done);
  static Task<void> startListening(std::shared_ptr<WaiterServerNotifier> self);
  static Task<void> changeEnabled(std::shared_ptr<WaiterServerNotifier> self, bool enabled);
  static Task<void> changeDevices(std::shared_ptr<WaiterServerNotifier> self,
                                  std::function<std::vector<WaiterDevice>(std::vector<WaiterDevice>)> change);
  static Task<void> newCode(std::shared_ptr<WaiterServerNotifier> self);
  static Task<WaiterServerState> addressesNow(std::shared_ptr<WaiterServerNotifier> self);
  void closeSockets();
  void answerDiscovery();

  void showSeen();

  ProviderContainer& container_;
  WaiterServerBinding binding_;
  std::map<QString, QDateTime> seen_;  // not in the state yet
  Subscription showingSeen_;
  // Phones' PIN sign-ins end with the login switch, and, while the service runs, with their member's row.
  Subscription followingLogin_;
  Subscription followingStaff_;
  std::shared_ptr<Preferences> preferences_;
  Completer<void> ready_;
  std::unique_ptr<WaiterApi> api_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<QUdpSocket> discovery_;
  std::int64_t orderSequence_ = 0;
};

extern const StateNotifierProvider<WaiterServerNotifier> waiterServerProvider;

// Six digits, 100000 to 999999, from the system's secure random source.
QString newWaiterPairingCode();

}  // namespace morvado
