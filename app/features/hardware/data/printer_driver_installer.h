// Creates a Windows printer queue on a USB or LPT port with the built-in
// "Generic / Text Only" driver, through an elevated PowerShell (the Windows
// administrator prompt). The script goes to PowerShell as an encoded command,
// never as a file another program could swap before it runs elevated, and the
// port, printer name and result path reach it as base64 data that it decodes:
// nothing of them is ever read as PowerShell code.
#pragma once

#include "core/utils/task.h"

#include <QString>

namespace morvado {

struct DriverInstallResult {
  bool success = false;
  QString message;

  bool operator==(const DriverInstallResult&) const = default;
};

// The script the elevated PowerShell runs; it writes one line to the result file.
QString buildDriverInstallScript(const QString& resultPath, const QString& portName, const QString& printerName);
// The command of the first PowerShell: starts the elevated one on the encoded script and passes on its exit code.
QString elevatedLaunchCommand(const QString& script);
// What the user is told, from the result file's text and the first PowerShell's exit code.
DriverInstallResult driverInstallResultFrom(const QString& typedName, const QString& portName,
                                            const QString& resultText, int exitCode);

// Never throws: every failure is a result with success false.
Task<DriverInstallResult> installThermalPrinterDriver(QString portName, QString printerName);

}  // namespace morvado
