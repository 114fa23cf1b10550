#include "features/waiter/presentation/waiter_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addWaiterRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/waiter-devices"),
                             .builder = placeholderPage(QStringLiteral("Waiter devices")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
