/*
 * Registers the /support page, whose builder makes a new SupportScreen each time it runs; it holds
 * a pointer to the container, which must outlive the route.
 */
#include "features/support/presentation/support_routes.h"

#include "features/support/presentation/support_screen.h"

namespace morvado {

void addSupportRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addShellRoute({.path = QStringLiteral("/support"),
                        .builder = [container = &container](const RouteState&) -> std::unique_ptr<QWidget> {
                          return std::make_unique<SupportScreen>(*container);
                        }});
}

}  // namespace morvado
