/*
 * Builds the register's Router from the routes the features add, and gives it the one redirect
 * that applies their access rules. The redirect reads rights and module switches from the
 * container when it is called, so it follows their present values. A change of canManageProvider
 * bumps a counter that the router takes as its refresh signal. Callers get the router through
 * goRouterProvider, which wraps goRouter().
 */
#include "app/app_router.h"

#include "app/register_services.h"
#include "core/analytics/route_observers_provider.h"
#include "core/router/route_table.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/customers/presentation/customers_routes.h"
#include "features/dashboard/presentation/dashboard_routes.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/expenses/presentation/expenses_routes.h"
#include "features/gst/presentation/gst_routes.h"
#include "features/hardware/presentation/hardware_routes.h"
#include "features/inventory/presentation/inventory_routes.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/notifications/presentation/notifications_routes.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/quotations/presentation/quotations_routes.h"
#include "features/reports/presentation/reports_routes.h"
#include "features/returns/presentation/returns_routes.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/shifts/presentation/shifts_routes.h"
#include "features/staff/data/admin_routes.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/presentation/staff_routes.h"
#include "features/support/presentation/support_routes.h"
#include "features/waiter/presentation/waiter_routes.h"

namespace morvado {
namespace {

using AddRoutes = void (*)(RouteTable&, ProviderContainer&);

// Routes match in this order; the shell's pages come in the order of its rail.
constexpr AddRoutes kFeatureRoutes[] = {
    addDashboardRoutes,  addBillingRoutes,   addKitchenRoutes,   addInventoryRoutes,     addReportsRoutes,
    addQuotationsRoutes, addCustomersRoutes, addSettingsRoutes,  addStaffRoutes,         addSupportRoutes,
    addHardwareRoutes,   addReturnsRoutes,   addPurchasesRoutes, addNotificationsRoutes, addExpensesRoutes,
    addShiftsRoutes,     addGstRoutes,       addWaiterRoutes,
};

// Reads the rights and settings as they are now; the first rule that applies
// decides, and where it leads is checked again.
std::optional<QString> registerRedirect(ProviderContainer& container, const RouteTable::Forwards& forwards,
                                        const RouteLocation& location, const Route* route) {
  // A page is for managers if either its path or its route says so. The route can be null, so each
  // rule that reads it tests it first.
  const bool adminOnly = isAdminOnlyRoute(location.path) || (route && route->access.needsManage);
  if (adminOnly && !container.read(canManageProvider)) {
    return restrictedLocation(location.path);
  }
  // A route without a module switch passes this rule. One whose switch is off leads to the
  // dashboard, even for a manager.
  if (route && route->access.moduleSwitch && !container.read(*route->access.moduleSwitch)) {
    return dashboardLocation();
  }
  // Comes last, so a forwarded path must first pass the two rules above. No entry means no
  // redirect, and the location stands.
  auto forward = forwards.find(location.path);
  return forward != forwards.end() ? std::optional<QString>(forward->second) : std::nullopt;
}

}  // namespace

std::shared_ptr<Router> goRouter(Ref& ref) {
  // The number itself means nothing. It goes 0, 1, 2 and so on, so each change of the right gives
  // a new value and thus a notice.
  auto refreshCounter = std::make_shared<StateController<int>>(0);
  ref.listen(canManageProvider,
             [refreshCounter](bool) { refreshCounter->update([](int count) { return count + 1; }); });
  ref.onDispose([refreshCounter] { refreshCounter->dispose(); });

  const RouteObserverFactory& observers = ref.read(routeObserversProvider);
  ProviderContainer* container = &ref.container();
  RouteTable table;
  // The table must be filled before shellRoutes(), fullScreenRoutes() and forwards() are taken
  // from it below.
  for (AddRoutes addRoutes : kFeatureRoutes) addRoutes(table, *container);

  RouterConfig config;
  // This runs when the router asks for a shell, not here. The register services start with that
  // shell and are tied to it, so a new shell starts them anew.
  config.shell = ShellRoute{[container](Router& router, const QString& path, QWidget* pageArea) {
                              auto shell = std::make_unique<ShellLayout>(*container, router, path, pageArea);
                              startRegisterServices(*container, *shell);
                              return shell;
                            },
                            table.shellRoutes(), observers()};
  config.routes = table.fullScreenRoutes();
  config.initialLocation = dashboardLocation();
  // The lambda keeps its own forwards because the table is local to this function. It also holds a
  // watch on the container, since the router is shared and may be asked for a redirect after the
  // container has gone.
  config.redirect = [container, forwards = table.forwards(), alive = container->watch()](
                        const RouteLocation& location, const Route* route) -> std::optional<QString> {
    // Must come before the container is read: without a live container there are no rights to look
    // up, so the location is left as it is.
    if (!alive.alive()) return std::nullopt;
    return registerRedirect(*container, forwards, location, route);
  };
  config.refreshListenable = refreshCounter;
  // The factory is called a second time, so the root and the shell each get the result of their
  // own call.
  config.observers = observers();
  return std::make_shared<Router>(std::move(config));
}

// Auto-disposal ties the router to its listeners: someone must keep listening for the same router
// to stay in use, as PosApp does.
const Provider<std::shared_ptr<Router>> goRouterProvider{
    "goRouterProvider", [](Ref& ref) { return goRouter(ref); }, Disposal::AutoDispose};

}  // namespace morvado
