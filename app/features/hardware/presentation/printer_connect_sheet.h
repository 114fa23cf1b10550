// The "Connect printer" sheet of the billing screen: the compact connect
// panel in a sheet 78% of the screen tall; a connect on either tab closes it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>

#include <functional>

namespace morvado {

class PrinterConnectSheet : public QDialog {
 public:
  // `openPrinterSettings` shows the printer settings screen on top of the current one ("Advanced").
  PrinterConnectSheet(ProviderContainer& container, std::function<void()> openPrinterSettings,
                      QWidget* parent = nullptr);
};

// Completes when the sheet closes.
Task<void> showPrinterConnectSheet(QWidget* screen, ProviderContainer& container,
                                   std::function<void()> openPrinterSettings);

}  // namespace morvado
