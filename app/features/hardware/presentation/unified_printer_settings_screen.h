// The printer settings screen ("/printer-settings"): the printer connect panel
// with the driver card on its USB tab.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class UnifiedPrinterSettingsScreen : public QWidget {
 public:
  explicit UnifiedPrinterSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace morvado
