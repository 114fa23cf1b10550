/*
 * Adds a printer queue by running two PowerShell processes: a plain one that asks for elevation
 * and waits, and the elevated one that does the work. The elevated one's outcome comes back
 * through a text file in a temporary folder, and the exit code decides only when that text gives
 * no clear answer. installThermalPrinterDriver runs the blocking part in the background, then
 * driverInstallResultFrom turns text and code into the sentence for the user.
 */
#include "features/hardware/data/printer_driver_installer.h"

#include "core/utils/background.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace morvado {

namespace {

const QString kDefaultDriver = QStringLiteral("Generic / Text Only");

// A PowerShell expression giving the text back; base64 holds no quote, so it cannot end the literal.
QString decodedLiteral(const QString& value) {
  // The script must define Decode-Value before this expression is evaluated. LPT1 becomes
  // (Decode-Value 'TFBUMQ=='); going through UTF-8 keeps letters outside ASCII intact.
  return QStringLiteral("(Decode-Value '%1')").arg(QString::fromLatin1(value.toUtf8().toBase64()));
}

// -EncodedCommand takes base64 of UTF-16 with the low byte first, so each unit is split by hand: A
// (0x0041) is stored as 41 00.
QString encodedCommand(const QString& script) {
  QByteArray utf16;
  for (const QChar unit : script) {
    utf16.append(static_cast<char>(unit.unicode() & 0xFF));
    utf16.append(static_cast<char>(unit.unicode() >> 8));
  }
  return QString::fromLatin1(utf16.toBase64());
}

QString readResultFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll()).trimmed();
  file.close();
  file.remove();
  // trimmed() does not remove a byte order mark, and one left in front would defeat the startsWith
  // checks on SUCCESS and ERROR.
  if (text.startsWith(QChar(0xFEFF))) text = text.mid(1).trimmed();
  return text;
}

struct InstallerRun {
  QString resultText;
  int exitCode = 0;
};

// Blocks until both processes are done, so it belongs on a background thread. It throws when the
// temporary folder or PowerShell itself cannot be had; a failure inside the script comes back in
// the returned values instead.
InstallerRun runInstaller(const QString& portName, const QString& printerName) {
  // A folder of its own with a fresh name: no other program can have placed a file or link at the result path.
  QTemporaryDir folder;
  if (!folder.isValid()) throw std::runtime_error(folder.errorString().toStdString());
  const QString resultPath = folder.filePath(QStringLiteral("morvado_install_printer_result.txt"));
  const QString script = buildDriverInstallScript(resultPath, portName, printerName);
  QProcess process;
  process.start(QStringLiteral("powershell"), {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                                QStringLiteral("-Command"), elevatedLaunchCommand(script)});
  if (!process.waitForStarted()) throw std::runtime_error(process.errorString().toStdString());
  // No time limit: the process lasts as long as the user takes over the administrator prompt, and
  // the default of 30 seconds could give up before the answer.
  process.waitForFinished(-1);
  // exitCode() means nothing after a crash, so -1 stands for it and counts as a failure.
  const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  // The file is read while folder is still in scope; its destructor deletes the directory with its
  // contents.
  return {readResultFile(resultPath), exitCode};
}

}  // namespace

QString buildDriverInstallScript(const QString& resultPath, const QString& portName, const QString& printerName) {
  QString windowsName = printerName;
  windowsName.replace(QChar('"'), QChar('\''));
  // With 'Stop' a failing cmdlet lands in the nearest catch. The port is checked before anything
  // is changed; then the first listed driver already installed wins, and adding one is tried only
  // if none is. A printer of the same name is removed before Add-Printer, which refuses a name in
  // use.
  return QStringLiteral(
             "$ErrorActionPreference = 'Stop'\n"
             "function Decode-Value([string]$t) { [System.Text.Encoding]::UTF8.GetString([System.Convert]::FromBase64String($t)) }\n"
             "$resultFile = %1\n"
             "$portName = %2\n"
             "$printerName = %3\n"
             "function Write-Result([string]$line) { [System.IO.File]::WriteAllText($resultFile, $line, "
             "(New-Object System.Text.UTF8Encoding $false)) }\n"
             "try {\n"
             "  if (-not (Get-PrinterPort | Where-Object { $_.Name -eq $portName })) {\n"
             "    Write-Result ('ERROR: Port ' + $portName + ' not found. Make sure the printer USB cable is connected "
             "and Windows has assigned this port.')\n"
             "    exit 1\n"
             "  }\n"
             "  $driver = $null\n"
             "  foreach ($candidate in @('Generic / Text Only', 'Generic Text Only', 'Generic / Text Only (v4)', "
             "'MS Publisher Color Printer')) {\n"
             "    if (Get-PrinterDriver | Where-Object { $_.Name -eq $candidate }) { $driver = $candidate; break }\n"
             "  }\n"
             "  if (-not $driver) {\n"
             "    try { Add-PrinterDriver -Name 'Generic / Text Only'; $driver = 'Generic / Text Only' } catch {\n"
             "      $inf = Join-Path $env:windir 'inf\\prnge001.inf'\n"
             "      if (Test-Path -LiteralPath $inf) {\n"
             "        pnputil /add-driver $inf | Out-Null\n"
             "        try { Add-PrinterDriver -Name 'Generic / Text Only' } catch {}\n"
             "        $driver = 'Generic / Text Only'\n"
             "      }\n"
             "    }\n"
             "  }\n"
             "  if (-not $driver) {\n"
             "    Write-Result 'ERROR: Could not find or install Generic Text printer driver. Try running Windows "
             "Update or install any printer driver manually first.'\n"
             "    exit 1\n"
             "  }\n"
             "  $existing = Get-Printer | Where-Object { $_.Name -eq $printerName }\n"
             "  if ($existing) { try { $existing | Remove-Printer } catch {} }\n"
             "  Add-Printer -Name $printerName -DriverName $driver -PortName $portName\n"
             "  Write-Result ('SUCCESS:' + $driver)\n"
             "} catch {\n"
             "  Write-Result ('ERROR:' + $_.Exception.Message)\n"
             "  exit 1\n"
             "}\n")
      .arg(decodedLiteral(resultPath), decodedLiteral(portName), decodedLiteral(windowsName));
}

QString elevatedLaunchCommand(const QString& script) {
  // -PassThru makes Start-Process return the process object and -Wait holds until it ends, so
  // $p.ExitCode can be passed on. A refused prompt makes Start-Process fail, which with 'Stop'
  // ends the first PowerShell with a non-zero code.
  return QStringLiteral(
             "$ErrorActionPreference = 'Stop'; "
             "$p = Start-Process -FilePath 'powershell' -Verb RunAs -Wait -PassThru -ArgumentList "
             "'-NoProfile','-NonInteractive','-ExecutionPolicy','Bypass','-EncodedCommand','%1'; "
             "exit $p.ExitCode")
      .arg(encodedCommand(script));
}

DriverInstallResult driverInstallResultFrom(const QString& typedName, const QString& portName,
                                            const QString& resultText, int exitCode) {
  // The text outranks the exit code. SUCCESS:Generic / Text Only has its last colon at index 7, so
  // mid(8) gives the driver; the prefix ERROR: is six characters long, hence mid(6) below.
  if (resultText.startsWith(QStringLiteral("SUCCESS"))) {
    const qsizetype colon = resultText.lastIndexOf(QChar(':'));
    const QString driver = colon >= 0 ? resultText.mid(colon + 1) : kDefaultDriver;
    return {true, QStringLiteral("Printer \"%1\" installed on port %2 using driver: %3. Click Scan to find it.")
                      .arg(typedName, portName, driver)};
  }
  if (resultText.startsWith(QStringLiteral("ERROR:"))) return {false, resultText.mid(6)};
  if (exitCode != 0) {
    return {false, QStringLiteral("Elevated process failed (exit %1). Did you click Yes on the UAC prompt?").arg(exitCode)};
  }
  if (!resultText.isEmpty()) return {false, QStringLiteral("Unexpected result: ") + resultText};
  return {false, QStringLiteral("Installation may have been cancelled. Did you click Yes on the UAC (admin) prompt?")};
}

Task<DriverInstallResult> installThermalPrinterDriver(QString portName, QString printerName) {
  try {
    const InstallerRun run = co_await runInBackground([portName, printerName] { return runInstaller(portName, printerName); });
    co_return driverInstallResultFrom(printerName, portName, run.resultText, run.exitCode);
  } catch (const std::exception& error) {
    co_return DriverInstallResult{false, QStringLiteral("Error launching installer: ") + QString::fromUtf8(error.what())};
  }
}

}  // namespace morvado
