#include "features/expenses/presentation/expenses_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addExpensesRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/expenses"),
                             .builder = placeholderPage(QStringLiteral("Expenses")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
