/*
 * Checks the text going into and coming out of the Windows driver installation without running
 * PowerShell or installing anything. Port lists and installer results are parsed from given
 * strings, and the generated script is taken apart again to see that each value survives the trip
 * into it and into the elevated launch command.
 */
#include "features/hardware/data/printer_driver_installer.h"
#include "features/hardware/data/printer_ports.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Listed ports come first in their own order, then the defaults not yet named: USB003 and LPT1 are
// followed by USB001 and USB002, with LPT1 not repeated. Lines are trimmed and blank ones dropped.
// A non-zero exit code discards the output, so USB009 does not appear.
TEST(UsbPrinterPorts, KeepWindowsOrderAndAddTheDefaultsOnce) {
  const QStringList defaults{"USB001", "USB002", "LPT1"};
  EXPECT_EQ(usbPrinterPortsFromOutput(0, "USB003\r\nLPT1\r\n"), (QStringList{"USB003", "LPT1", "USB001", "USB002"}));
  EXPECT_EQ(usbPrinterPortsFromOutput(0, "USB001\n"), defaults);
  EXPECT_EQ(usbPrinterPortsFromOutput(0, " USB004 \n\n  \nUSB001"), (QStringList{"USB004", "USB001", "USB002", "LPT1"}));
  EXPECT_EQ(usbPrinterPortsFromOutput(0, "  \r\n"), defaults);
  EXPECT_EQ(usbPrinterPortsFromOutput(1, "USB009"), defaults);
}

// Text in the result file decides first; the exit code counts only when that text is empty, and
// then even 0 is a failure. A bare SUCCESS reports the Generic / Text Only driver, and what
// follows "ERROR:" is passed on unchanged, leading space included.
TEST(DriverInstaller, TheOutcomeIsReadFromTheResultFileThenTheExitCode) {
  struct Case {
    QString result;
    int exitCode;
    DriverInstallResult wanted;
  };
  const std::vector<Case> cases{
      {"SUCCESS:Generic / Text Only", 0,
       {true, "Printer \"Thermal Printer\" installed on port USB001 using driver: Generic / Text Only. Click Scan to find it."}},
      {"SUCCESS", 0,
       {true, "Printer \"Thermal Printer\" installed on port USB001 using driver: Generic / Text Only. Click Scan to find it."}},
      {"ERROR: Port USB001 not found.", 1, {false, " Port USB001 not found."}},
      {"", 1223, {false, "Elevated process failed (exit 1223). Did you click Yes on the UAC prompt?"}},
      {"garbled", 0, {false, "Unexpected result: garbled"}},
      {"", 0, {false, "Installation may have been cancelled. Did you click Yes on the UAC (admin) prompt?"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(driverInstallResultFrom("Thermal Printer", "USB001", c.result, c.exitCode), c.wanted) << c.result.toStdString();
  }
}

QString decodeLiteral(const QString& script, const QString& variable) {
  const QRegularExpression assignment(QStringLiteral("\\$%1 = \\(Decode-Value '([A-Za-z0-9+/=]*)'\\)").arg(variable));
  const QRegularExpressionMatch match = assignment.match(script);
  return match.hasMatch() ? QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1())) : QStringLiteral("<none>");
}

TEST(DriverInstaller, NamesAndPathsReachTheScriptAsDataOnly) {
  const QString hostile = QStringLiteral("Bar $(Remove-Item C:\\x) \"quoted\" '; exit; ` (1)");
  const QString script = buildDriverInstallScript("C:\\Users\\me\\AppData\\Local\\Temp\\a b\\result.txt", "USB001", hostile);
  EXPECT_FALSE(script.contains(QStringLiteral("Remove-Item"))) << "the name is never part of the code";
  // The name comes back as given except that its double quotes have become single ones.
  EXPECT_EQ(decodeLiteral(script, "printerName"), QStringLiteral("Bar $(Remove-Item C:\\x) 'quoted' '; exit; ` (1)"));
  EXPECT_EQ(decodeLiteral(script, "portName"), "USB001");
  EXPECT_EQ(decodeLiteral(script, "resultFile"), "C:\\Users\\me\\AppData\\Local\\Temp\\a b\\result.txt");

  // The elevated PowerShell gets the script itself, encoded: no file is left for another program to swap.
  const QString launch = elevatedLaunchCommand(script);
  const QRegularExpressionMatch encoded =
      QRegularExpression(QStringLiteral("'-EncodedCommand','([A-Za-z0-9+/=]+)'")).match(launch);
  ASSERT_TRUE(encoded.hasMatch()) << launch.toStdString();
  const QByteArray utf16 = QByteArray::fromBase64(encoded.captured(1).toLatin1());
  // PowerShell's -EncodedCommand takes Base64 of UTF-16 text, two bytes to a code unit, hence the
  // size halved.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2), script);
  EXPECT_FALSE(launch.contains(QStringLiteral(".ps1")));
  // With -Wait the launch returns only after the elevated process has ended, so its result file
  // can be read then.
  EXPECT_TRUE(launch.contains(QStringLiteral("-Verb RunAs -Wait")));
}

}  // namespace
}  // namespace morvado::testing
