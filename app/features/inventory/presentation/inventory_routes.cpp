/*
 * Builds the locations of the items and stock screens and registers the routes that open them.
 * Both sides use the same path and query constants, so a location made here is one the routes
 * understand.
 */
#include "features/inventory/presentation/inventory_routes.h"

#include "core/router/go_router_provider.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/stock_screen.h"

namespace morvado {
namespace {

const QString kItemsPath = QStringLiteral("/items");
const QString kStockPath = QStringLiteral("/stock");
const QString kFilterKey = QStringLiteral("filter");

}  // namespace

QString itemsLocation() { return kItemsPath; }

QString stockLocation(const std::optional<QString>& filter) {
  // "low" gives the stock path with filter=low, which the stock route reads back under the same
  // key; no filter gives the bare path.
  return filter ? locationWithQuery(kStockPath, {{kFilterKey, *filter}}) : kStockPath;
}

// The builders keep a reference to the container and run later, so it must outlive the route
// table.
void addInventoryRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addShellRoute({.path = kItemsPath,
                        .builder =
                            [&container](const RouteState&) {
                              return std::make_unique<ItemsScreen>(container, [&container](const QString& location) {
                                // The router is read at the push, not at registration, so adding
                                // the routes does not need one yet.
                                container.read(goRouterProvider)->push(location);
                              });
                            },
                        .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kStockPath,
                             .builder =
                                 [&container](const RouteState& state) {
                                   return std::make_unique<StockScreen>(
                                       container, state.queryParameter(kFilterKey),
                                       [&container](const QString& location) {
                                         container.read(goRouterProvider)->push(location);
                                       });
                                 },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
