#include "features/reports/presentation/reports_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

QString reportsLocation() { return QStringLiteral("/reports"); }

void addReportsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = reportsLocation(),
                        .builder = placeholderPage(QStringLiteral("Reports")),
                        .access = {.needsManage = true}});
}

}  // namespace morvado
