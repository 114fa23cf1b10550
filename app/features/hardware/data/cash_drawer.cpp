#include "features/hardware/data/cash_drawer.h"

#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/bluetooth_state_providers.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <stdexcept>

namespace morvado {

namespace {

const QString kOpeningDrawerLabel = QStringLiteral("Opening cash drawer…");

Task<void> sendKick(ProviderContainer* container, PrinterStatus status) {
  switch (status.connectionType) {
    case PrinterConnectionType::usb:
      co_await container->read(printerServiceProvider)->printRawBytes(kCashDrawerKickBytes);
      co_return;
    case PrinterConnectionType::bluetooth: {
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
      if (state != BleConnectionState::connected) throw std::runtime_error("Printer is offline. Reconnect in Settings.");
      co_await container->read(bluetoothPrinterProvider)->sendRawBytes(*device, kCashDrawerKickBytes);
      co_return;
    }
    case PrinterConnectionType::none:
      break;
  }
  throw std::runtime_error("Unsupported printer connection.");
}

}  // namespace

Task<void> kickCashDrawer(ProviderContainer* container) {
  std::shared_ptr<PrinterStatusNotifier> status = container->notifier(printerStatusProvider);
  co_await status->trackPrintJob(sendKick(container, status->state()), kOpeningDrawerLabel);
}

}  // namespace morvado
