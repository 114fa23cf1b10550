// What the Bluetooth LE manager publishes for the screens and the printing
// code: the scan list, whether a scan for the screen runs, the connected
// device, its connection state and the adapter state.
#pragma once

#include "core/providers/state_notifier.h"
#include "features/hardware/data/ble_transport.h"

#include <optional>
#include <vector>

namespace morvado {

extern const StateProvider<std::vector<BleScanResult>> scannedDevicesProvider;
extern const StateProvider<bool> isScanningProvider;
extern const StateProvider<std::optional<BleDevice>> connectedDeviceProvider;
extern const StateProvider<BleConnectionState> connectionStateProvider;
extern const StateProvider<BleAdapterState> adapterStateProvider;

}  // namespace morvado
