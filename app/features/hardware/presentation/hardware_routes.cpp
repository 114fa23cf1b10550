#include "features/hardware/presentation/hardware_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addHardwareRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute(
      {.path = QStringLiteral("/printer-settings"), .builder = placeholderPage(QStringLiteral("Printer settings"))});
}

}  // namespace morvado
