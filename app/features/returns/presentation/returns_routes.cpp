/*
 * Registers "/returns" as a full-screen route that asks for manage access and whose back control
 * pops the router; the builder and the back callback hold the container by reference, so it must
 * outlive the routes.
 */
#include "features/returns/presentation/returns_routes.h"

#include "core/router/go_router_provider.h"
#include "features/returns/presentation/returns_screen.h"

namespace morvado {

void addReturnsRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addFullScreenRoute({.path = QStringLiteral("/returns"),
                             .builder =
                                 [&container](const RouteState&) {
                                   return std::make_unique<ReturnsScreen>(
                                       container, [&container] { container.read(goRouterProvider)->pop(); });
                                 },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
