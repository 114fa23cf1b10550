#include "features/kitchen/presentation/kitchen_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addKitchenRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = QStringLiteral("/tables"), .builder = placeholderPage(QStringLiteral("Tables"))});
  routes.addFullScreenRoute(
      {.path = QStringLiteral("/kitchen"), .builder = placeholderPage(QStringLiteral("Kitchen"))});
  routes.addFullScreenRoute({.path = QStringLiteral("/table-management"),
                             .builder = placeholderPage(QStringLiteral("Table management")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
