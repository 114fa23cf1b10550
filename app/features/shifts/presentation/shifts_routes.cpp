#include "features/shifts/presentation/shifts_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addShiftsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/shifts"), .builder = placeholderPage(QStringLiteral("Shifts"))});
}

}  // namespace morvado
