/*
 * Registers the dashboard in the shell and hands it two ways to navigate, go and push, which look
 * the router up when they are called. The builder and both callbacks keep a reference to the
 * container, so it must outlive the routes and the screens built from them.
 */
#include "features/dashboard/presentation/dashboard_routes.h"

#include "core/router/go_router_provider.h"
#include "features/dashboard/presentation/dashboard_screen.h"

namespace morvado {

QString dashboardLocation() { return QStringLiteral("/dashboard"); }

void addDashboardRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addShellRoute({.path = dashboardLocation(), .builder = [&container](const RouteState&) {
                          return std::make_unique<DashboardScreen>(
                              container,
                              DashboardNavigation{
                                  .go = [&container](const QString& to) { container.read(goRouterProvider)->go(to); },
                                  .push = [&container](const QString& to) { container.read(goRouterProvider)->push(to); }});
                        }});
}

}  // namespace morvado
