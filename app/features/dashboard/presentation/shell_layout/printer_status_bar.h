// The strip under the shell while a receipt printer is connected: its name,
// how it is connected, what it is printing, and a button to disconnect it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <QLabel>
#include <QWidget>

namespace morvado {

// "Printer · USB connected", or "<name> · Bluetooth · <activity>" while printing.
QString printerStatusText(const PrinterStatus& status);

class PrinterStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterStatusBar(ProviderContainer& container, QWidget* parent = nullptr);

  const ElidedLabel* textLabel() const { return text_; }

 private:
  void showStatus(const PrinterStatus& status);

  ProviderContainer& container_;
  MaterialIcon* icon_;
  ElidedLabel* text_;
  QWidget* spinner_;
};

}  // namespace morvado
