// The printer connect panel: a "USB" and a "Bluetooth" tab, the USB one first.
// Compact in the billing screen's sheet, where the USB tab has no driver card.
#pragma once

#include "core/providers/provider_container.h"

#include <QTabWidget>

#include <functional>

namespace morvado {

class PrinterConnectPanel : public QTabWidget {
 public:
  PrinterConnectPanel(ProviderContainer& container, bool compact, std::function<void()> onConnected = {},
                      QWidget* parent = nullptr);
};

}  // namespace morvado
