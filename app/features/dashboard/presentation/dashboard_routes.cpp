#include "features/dashboard/presentation/dashboard_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

QString dashboardLocation() { return QStringLiteral("/dashboard"); }

void addDashboardRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = dashboardLocation(), .builder = placeholderPage(QStringLiteral("Dashboard"))});
}

}  // namespace morvado
