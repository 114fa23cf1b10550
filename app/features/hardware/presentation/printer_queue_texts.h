// How the printer pages name a printer queue of this computer. On Windows the
// spooler's queues are the USB printers, and the app can install the generic
// text driver for one (an administrator prompt); elsewhere they are the
// system's printers, set up in the system's own printer settings.
#pragma once

#include <QString>

namespace morvado {

struct PrinterQueueTexts {
  bool offersDriverInstaller;
  QString tab;
  QString scan;
  QString autoConnect;
  QString autoConnectHint;
  QString readyToPrint;
  QString noneFound;
  QString icon;
};

const PrinterQueueTexts& printerQueueTexts();

}  // namespace morvado
