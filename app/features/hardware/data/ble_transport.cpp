/*
 * Provides the QtBluetooth transport, built with the clock that clockProvider gives.
 */
#include "features/hardware/data/ble_transport.h"

namespace morvado {

const Provider<std::shared_ptr<BleTransport>> bleTransportProvider{
    "bleTransportProvider", [](Ref& ref) { return makeQtBleTransport(ref.read(clockProvider)); }};

}  // namespace morvado
