#include "features/kitchen/presentation/kitchen_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

namespace {

const QString kTablesPath = QStringLiteral("/tables");
const QString kTableManagementPath = QStringLiteral("/table-management");

}  // namespace

QString tablesLocation() { return kTablesPath; }

QString tableManagementLocation() { return kTableManagementPath; }

void addKitchenRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = kTablesPath, .builder = placeholderPage(QStringLiteral("Tables"))});
  routes.addFullScreenRoute(
      {.path = QStringLiteral("/kitchen"), .builder = placeholderPage(QStringLiteral("Kitchen"))});
  routes.addFullScreenRoute({.path = kTableManagementPath,
                             .builder = placeholderPage(QStringLiteral("Table management")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
