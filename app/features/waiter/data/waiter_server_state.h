// What the register keeps for the waiter service, as one immutable value that
// is replaced whole on every change (waiter_server_notifier.h holds it).
#pragma once

#include "features/waiter/data/waiter_device.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// One waiter order as the register shows it.
struct WaiterOrderEvent {
  std::int64_t sequence = 0;  // tells two events apart, counted per run
  QDateTime time;
  QString table;
  QString waiter;  // the signed-in waiter, or the device's name
  double itemCount = 0;
  KotOutcome kot = KotOutcome::off;
  std::optional<QString> kotError;
  std::optional<UnconfirmedKot> unconfirmedKot;

  bool operator==(const WaiterOrderEvent&) const = default;
};

struct WaiterServerState {
  static constexpr std::size_t kRecentOrders = 30;

  bool enabled = false;  // the owner's switch
  bool running = false;  // the listener is bound
  std::optional<QString> error;
  QStringList addresses;  // LAN IPv4 addresses, private ranges first
  QString pairingCode;    // empty until loaded
  std::vector<WaiterDevice> devices;
  std::vector<WaiterOrderEvent> recent;  // newest first

  struct Changes {
    std::optional<bool> enabled;
    std::optional<bool> running;
    std::optional<QString> error;
    bool clearError = false;
    std::optional<QStringList> addresses;
    std::optional<QString> pairingCode;
    std::optional<std::vector<WaiterDevice>> devices;
    std::optional<std::vector<WaiterOrderEvent>> recent;
  };
  WaiterServerState copyWith(Changes changes) const;

  bool operator==(const WaiterServerState&) const = default;
};

}  // namespace morvado
