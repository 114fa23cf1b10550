/*
 * Registers the printer settings path with a builder that creates a new screen and hands its
 * ownership to the caller.
 */
#include "features/hardware/presentation/hardware_routes.h"

#include "features/hardware/presentation/unified_printer_settings_screen.h"

namespace morvado {

QString printerSettingsLocation() { return kPrinterSettingsPath; }

void addHardwareRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builder keeps a reference, so the container must outlive the route table.
  routes.addFullScreenRoute({.path = kPrinterSettingsPath, .builder = [&container](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<UnifiedPrinterSettingsScreen>(container);
                             }});
}

}  // namespace morvado
