#include "features/reports/presentation/reports_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addReportsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = QStringLiteral("/reports"),
                        .builder = placeholderPage(QStringLiteral("Reports")),
                        .access = {.needsManage = true}});
}

}  // namespace morvado
