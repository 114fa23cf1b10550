/*
 * Registers three screens with the route table and hands out their paths. The floor goes in as a
 * shell route, the kitchen display and table management as full-screen routes. Each builder makes
 * a new screen when it is called and gives it callbacks for moving on or back, so the screens
 * never touch the router themselves.
 */
#include "features/kitchen/presentation/kitchen_routes.h"

#include "core/router/go_router_provider.h"
#include "features/kitchen/presentation/kitchen_screen.h"
#include "features/kitchen/presentation/table_management_screen.h"
#include "features/kitchen/presentation/tables_floor_screen.h"

namespace morvado {

namespace {

const QString kTablesPath = QStringLiteral("/tables");
const QString kKitchenPath = QStringLiteral("/kitchen");
const QString kTableManagementPath = QStringLiteral("/table-management");

}  // namespace

QString tablesLocation() { return kTablesPath; }

QString kitchenLocation() { return kKitchenPath; }

QString tableManagementLocation() { return kTableManagementPath; }

void addKitchenRoutes(RouteTable& routes, ProviderContainer& container) {
  // The router is read at the press, not here, so adding the routes needs no router yet. The
  // container is captured by reference and must outlive the routes and the screens built from
  // them.
  auto pop = [&container] { container.read(goRouterProvider)->pop(); };
  routes.addShellRoute({.path = kTablesPath, .builder = [&container](const RouteState&) {
                          return std::make_unique<TablesFloorScreen>(
                              container, FloorNavigation{
                                             .go = [&container](const QString& to) { container.read(goRouterProvider)->go(to); },
                                             .push = [&container](const QString& to) { container.read(goRouterProvider)->push(to); }});
                        }});
  routes.addFullScreenRoute({.path = kKitchenPath, .builder = [&container, pop](const RouteState&) {
                               return std::make_unique<KitchenScreen>(container, pop);
                             }});
  // The only one of the three with an access rule: it asks for the manage right.
  routes.addFullScreenRoute({.path = kTableManagementPath,
                             .builder = [&container, pop](const RouteState&) {
                               return std::make_unique<TableManagementScreen>(container, pop);
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
