/*
 * Puts the two connect panels into tabs and gives both the same onConnected, so the caller is told
 * in one way. Both are built at once: the Bluetooth panel does its opening work, including the
 * automatic reconnect, even while the USB tab is in front.
 */
#include "features/hardware/presentation/printer_connect_panel.h"

#include "core/widgets/material_icon.h"
#include "features/hardware/presentation/bluetooth_printer_connect_panel.h"
#include "features/hardware/presentation/printer_queue_texts.h"
#include "features/hardware/presentation/usb_printer_connect_panel.h"

namespace morvado {

PrinterConnectPanel::PrinterConnectPanel(ProviderContainer& container, bool compact, std::function<void()> onConnected,
                                         QWidget* parent)
    : QTabWidget(parent) {
  const QColor iconColor = palette().color(QPalette::WindowText);
  const PrinterQueueTexts& queues = printerQueueTexts();
  addTab(new UsbPrinterConnectPanel(container, !compact, onConnected, this),
         materialIcon(queues.icon, 18, IconStyle::outlined, iconColor), queues.tab);
  addTab(new BluetoothPrinterConnectPanel(container, onConnected, this),
         materialIcon(QStringLiteral("bluetooth"), 18, IconStyle::outlined, iconColor), QStringLiteral("Bluetooth"));
  setCurrentIndex(0);
}

}  // namespace morvado
