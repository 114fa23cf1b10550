/*
 * Sets what readers see before anything is published: no scan results, no scan running, no device,
 * a disconnected link and an unknown adapter.
 */
#include "features/hardware/data/bluetooth_state_providers.h"

namespace morvado {

const StateProvider<std::vector<BleScanResult>> scannedDevicesProvider{
    "scannedDevicesProvider", [](Ref&) { return std::vector<BleScanResult>{}; }};

const StateProvider<bool> isScanningProvider{"isScanningProvider", [](Ref&) { return false; }};

const StateProvider<std::optional<BleDevice>> connectedDeviceProvider{
    "connectedDeviceProvider", [](Ref&) { return std::optional<BleDevice>{}; }};

const StateProvider<BleConnectionState> connectionStateProvider{
    "connectionStateProvider", [](Ref&) { return BleConnectionState::disconnected; }};

// Starting at unknown lets a reader tell an adapter that has not reported yet from one that has.
const StateProvider<BleAdapterState> adapterStateProvider{"adapterStateProvider",
                                                                 [](Ref&) { return BleAdapterState::unknown; }};

}  // namespace morvado
