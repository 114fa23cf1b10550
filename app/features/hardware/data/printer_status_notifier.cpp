#include "features/hardware/data/printer_status_notifier.h"

namespace morvado {

Task<void> PrinterStatusNotifier::ensureUsbSessionActive() { co_return; }

Task<void> PrinterStatusNotifier::tryAutoConnectUsb() { co_return; }

Task<void> PrinterStatusNotifier::disconnect() {
  setState(PrinterStatus{PrinterConnectionType::none, state().savedPrinterName, false, std::nullopt, false});
  co_return;
}

}  // namespace morvado
