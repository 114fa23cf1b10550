// What the Bluetooth LE manager publishes for the screens and the printing
// code: the scan list, whether a scan for the screen runs, the connected
// device, its connection state and the adapter state.
#pragma once

#include "core/providers/state_notifier.h"
#include "features/hardware/data/ble_transport.h"

#include <optional>
#include <vector>

namespace morvado {

inline const StateProvider<std::vector<BleScanResult>> scannedDevicesProvider{
    "scannedDevicesProvider", [](Ref&) { return std::vector<BleScanResult>{}; }};
inline const StateProvider<bool> isScanningProvider{"isScanningProvider", [](Ref&) { return false; }};
inline const StateProvider<std::optional<BleDevice>> connectedDeviceProvider{
    "connectedDeviceProvider", [](Ref&) { return std::optional<BleDevice>{}; }};
inline const StateProvider<BleConnectionState> connectionStateProvider{
    "connectionStateProvider", [](Ref&) { return BleConnectionState::disconnected; }};
inline const StateProvider<BleAdapterState> adapterStateProvider{"adapterStateProvider",
                                                                 [](Ref&) { return BleAdapterState::unknown; }};

}  // namespace morvado
