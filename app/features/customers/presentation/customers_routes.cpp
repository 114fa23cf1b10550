#include "features/customers/presentation/customers_routes.h"

#include "core/router/placeholder_page.h"
#include "features/settings/data/customer_module_settings.h"

namespace morvado {

void addCustomersRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = QStringLiteral("/customers"),
                        .builder = placeholderPage(QStringLiteral("Customers")),
                        .access = {.moduleSwitch = &customerModuleVisibleProvider}});
}

}  // namespace morvado
