/*
 * Registers the /expenses path with a builder that makes a fresh screen at each call.
 */
#include "features/expenses/presentation/expenses_routes.h"

#include "features/expenses/presentation/expenses_screen.h"

namespace morvado {

void addExpensesRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builder keeps this pointer after the call ends, so the container must outlive the route
  // table.
  ProviderContainer* shared = &container;
  routes.addFullScreenRoute({.path = QStringLiteral("/expenses"),
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<ExpensesScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
