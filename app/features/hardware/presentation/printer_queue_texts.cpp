/*
 * Picks the wording the printer pages use for a printer queue at compile time, one set for Windows
 * and one for other platforms. The set is built on the first call and lives until the program
 * ends, so a caller may keep the reference.
 */
#include "features/hardware/presentation/printer_queue_texts.h"

namespace morvado {

const PrinterQueueTexts& printerQueueTexts() {
#ifdef Q_OS_WIN
  // Designated initialisers must follow the order in which the struct declares its fields. A new
  // field needs a value in both branches, as a build compiles only one.
  static const PrinterQueueTexts texts{
      .offersDriverInstaller = true,
      .tab = QStringLiteral("USB"),
      .scan = QStringLiteral("Scan USB Printers"),
      .autoConnect = QStringLiteral("Auto-connect USB printer"),
      .autoConnectHint = QStringLiteral("Reconnect to the last USB printer when it is plugged in and detected"),
      .readyToPrint = QStringLiteral("USB Printer — Ready to print"),
      .noneFound = QStringLiteral("No USB printers found.\nInstall the driver above, then click Scan."),
      .icon = QStringLiteral("usb")};
#else
  static const PrinterQueueTexts texts{
      .offersDriverInstaller = false,
      .tab = QStringLiteral("System printers"),
      .scan = QStringLiteral("Scan system printers"),
      .autoConnect = QStringLiteral("Auto-connect the system printer"),
      .autoConnectHint = QStringLiteral("Reconnect to the last system printer when the system lists it again"),
      .readyToPrint = QStringLiteral("System printer — Ready to print"),
      .noneFound = QStringLiteral("No system printers found.\nAdd the printer in the system's printer settings, "
                                  "then click Scan."),
      .icon = QStringLiteral("print")};
#endif
  return texts;
}

}  // namespace morvado
