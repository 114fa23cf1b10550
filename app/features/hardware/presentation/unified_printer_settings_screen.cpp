/*
 * Stacks a title above the printer connect panel, and registers a shot that shows the same screen
 * over fixed printer queues.
 */
#include "features/hardware/presentation/unified_printer_settings_screen.h"

#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/presentation/printer_connect_panel.h"
#include "features/hardware/presentation/shot_printer_queues.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kPrinterSettingsShot{"printer-settings", [](ProviderContainer& container) -> QWidget* {
  auto* host = new ShotPrinterHost(container);
  // The screen reads the host's container, not the tool's, so the picture lists the two fixed
  // queues. Being the host's child, it is deleted before that container.
  host->layout()->addWidget(new UnifiedPrinterSettingsScreen(host->container(), host));
  return host;
}};

}  // namespace

UnifiedPrinterSettingsScreen::UnifiedPrinterSettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Printer Settings"), this);
  setTextStyle(title, TextStyle::titleLarge);
  title->setContentsMargins(16, 12, 16, 12);
  column->addWidget(title);
  // Stretch 1 gives the panel all the height the title leaves.
  column->addWidget(new PrinterConnectPanel(container, false, {}, this), 1);
}

}  // namespace morvado
