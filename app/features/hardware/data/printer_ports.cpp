/*
 * Asks PowerShell for the USB and LPT printer ports in the background and merges the answer with a
 * fixed list. runPortListing only collects exit code and text, usbPrinterPortsFromOutput decides
 * what they mean, and listUsbPrinterPorts joins the two and falls back to the defaults on an
 * exception.
 */
#include "features/hardware/data/printer_ports.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"

#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace morvado {

namespace {

const QStringList kDefaultPorts{QStringLiteral("USB001"), QStringLiteral("USB002"), QStringLiteral("LPT1")};

struct ProcessOutput {
  int exitCode = 0;
  QString output;
};

ProcessOutput runPortListing() {
  QProcess process;
  process.start(QStringLiteral("powershell"),
                {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                 QStringLiteral("Get-PrinterPort | Where-Object { $_.Name -match \"^(USB|LPT)\" } | "
                                "Select-Object -ExpandProperty Name")});
  if (!process.waitForStarted()) throw std::runtime_error(process.errorString().toStdString());
  process.waitForFinished(-1);
  // The -1 after a crash makes usbPrinterPortsFromOutput return the defaults, whatever was printed
  // before.
  const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {exitCode, QString::fromLocal8Bit(process.readAllStandardOutput())};
}

}  // namespace

QStringList usbPrinterPortsFromOutput(int exitCode, const QString& output) {
  const QString text = output.trimmed();
  if (exitCode != 0 || text.isEmpty()) return kDefaultPorts;
  QStringList ports;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
    const QString port = line.trimmed();
    if (!port.isEmpty()) ports.append(port);
  }
  // Missing defaults go to the end, so Windows' own order stays: USB003 and LPT1 become USB003,
  // LPT1, USB001, USB002.
  for (const QString& port : kDefaultPorts) {
    if (!ports.contains(port)) ports.append(port);
  }
  return ports;
}

Task<QStringList> listUsbPrinterPorts() {
  try {
    const ProcessOutput result = co_await runInBackground(runPortListing);
    co_return usbPrinterPortsFromOutput(result.exitCode, result.output);
  } catch (...) {
    AppLog::w(QStringLiteral("Error getting USB printer ports"), std::current_exception());
  }
  co_return kDefaultPorts;
}

}  // namespace morvado
