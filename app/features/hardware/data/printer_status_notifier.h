// What the register knows of its receipt printer: shown in the shell's status
// bar. Connecting arrives with the printing subsystem; until then no printer
// is ever connected.
#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

enum class PrinterConnectionType { none, bluetooth, usb };

struct PrinterStatus {
  PrinterConnectionType connectionType = PrinterConnectionType::none;
  std::optional<QString> savedPrinterName;
  bool connected = false;
  std::optional<QString> printActivity;
  bool printing = false;

  bool operator==(const PrinterStatus&) const = default;
};

class PrinterStatusNotifier : public StateNotifier<PrinterStatus> {
 public:
  PrinterStatusNotifier() : StateNotifier<PrinterStatus>(PrinterStatus{}) {}

  // Reconnects the print queue of a connected USB printer; never throws.
  virtual Task<void> ensureUsbSessionActive();
  // Connects the saved USB printer when nothing is connected and its queue is present.
  virtual Task<void> tryAutoConnectUsb();
  virtual Task<void> disconnect();

 protected:
  using StateNotifier<PrinterStatus>::setState;
};

inline const StateNotifierProvider<PrinterStatusNotifier> printerStatusProvider{
    "printerStatusProvider", [](Ref&) { return std::make_shared<PrinterStatusNotifier>(); }};

}  // namespace morvado
