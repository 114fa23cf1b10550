// The Windows printer ports a thermal printer can sit on (USB and LPT), read
// through PowerShell; the three usual ports are always offered.
#pragma once

#include "core/utils/task.h"

#include <QString>
#include <QStringList>

namespace morvado {

// Windows' order, then each of USB001, USB002, LPT1 not already listed; the
// defaults alone when PowerShell failed or printed nothing.
QStringList usbPrinterPortsFromOutput(int exitCode, const QString& output);

// Never throws: every failure gives the three default ports.
Task<QStringList> listUsbPrinterPorts();

}  // namespace morvado
