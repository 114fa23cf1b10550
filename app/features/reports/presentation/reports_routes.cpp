/*
 * Registers the reports screen at its path, open only to those with manage access.
 */
#include "features/reports/presentation/reports_routes.h"

#include "core/router/go_router_provider.h"
#include "features/reports/presentation/reports_screen.h"

namespace morvado {

QString reportsLocation() { return QStringLiteral("/reports"); }

void addReportsRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addShellRoute({.path = reportsLocation(),
                        .builder = [&container](const RouteState&) {
                          // The container is captured by reference here and again in the push
                          // callback, so it must outlive the routes and the screens they build.
                          return std::make_unique<ReportsScreen>(
                              container, [&container](const QString& to) { container.read(goRouterProvider)->push(to); });
                        },
                        .access = {.needsManage = true}});
}

}  // namespace morvado
