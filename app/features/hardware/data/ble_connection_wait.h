// The first connection state a device's stream reports, within a time limit:
// how printing and the health probe ask whether a Bluetooth printer is there.
#pragma once

#include "core/utils/clock.h"
#include "features/hardware/data/ble_transport.h"

#include <optional>

namespace morvado {

// None when no state came in time; a stream error is thrown.
Task<std::optional<BleConnectionState>> firstConnectionState(std::shared_ptr<BleTransport> transport,
                                                             BleDevice device, std::shared_ptr<Clock> clock,
                                                             std::chrono::milliseconds timeLimit);

}  // namespace morvado
