#include "features/shifts/presentation/shifts_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

QString shiftsLocation() { return QStringLiteral("/shifts"); }

void addShiftsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = shiftsLocation(), .builder = placeholderPage(QStringLiteral("Shifts"))});
}

}  // namespace morvado
