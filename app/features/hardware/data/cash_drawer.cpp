/*
 * Sends the drawer pulse over the link named in the printer status, while the status notifier
 * tracks the send as a print job.
 */
#include "features/hardware/data/cash_drawer.h"

#include "features/hardware/data/bluetooth_printer_bytes.h"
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
    case PrinterConnectionType::bluetooth:
      co_await sendToConnectedBluetoothPrinter(container, status, kCashDrawerKickBytes);
      co_return;
    // With no link, control reaches the throw after the switch; the two sending cases return
    // before it.
    case PrinterConnectionType::none:
      break;
  }
  throw std::runtime_error("Unsupported printer connection.");
}

}  // namespace

Task<void> kickCashDrawer(ProviderContainer* container) {
  std::shared_ptr<PrinterStatusNotifier> status = container->notifier(printerStatusProvider);
  // The send works on the status as it is at this call, so a later change of printer does not
  // redirect the pulse.
  co_await status->trackPrintJob(sendKick(container, status->state()), kOpeningDrawerLabel);
}

}  // namespace morvado
