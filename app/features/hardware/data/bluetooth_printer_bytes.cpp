/*
 * Takes the device from the status or, failing that, the connected device the app has published,
 * and hands the bytes to the shared printer object only if the link reports connected.
 */
#include "features/hardware/data/bluetooth_printer_bytes.h"

#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/bluetooth_state_providers.h"

#include <stdexcept>

namespace morvado {

Task<void> sendToConnectedBluetoothPrinter(ProviderContainer* container, PrinterStatus status, QByteArray bytes) {
  const std::optional<BleDevice> device = status.device ? status.device : container->read(connectedDeviceProvider);
  if (!device) throw std::runtime_error("Bluetooth printer not available.");
  // The state as the client knows it now: no write to a printer that is gone.
  std::optional<BleConnectionState> state;
  Subscription once = container->read(bleTransportProvider)
                          ->connectionStates(*device)
                          .listen([&state](const BleConnectionState& value) {
                            if (!state) state = value;
                          });
  once = {};
  // A state that is still empty also differs from connected, so a stream that delivers nothing
  // during the listen call counts as offline.
  if (state != BleConnectionState::connected) throw std::runtime_error("Printer is offline. Reconnect in Settings.");
  co_await container->read(bluetoothPrinterProvider)->sendRawBytes(*device, std::move(bytes));
}

}  // namespace morvado
