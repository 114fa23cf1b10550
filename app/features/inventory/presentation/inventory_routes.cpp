#include "features/inventory/presentation/inventory_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {
namespace {

const QString kStockPath = QStringLiteral("/stock");
const QString kFilterKey = QStringLiteral("filter");

}  // namespace

QString stockLocation(const std::optional<QString>& filter) {
  return filter ? locationWithQuery(kStockPath, {{kFilterKey, *filter}}) : kStockPath;
}

void addInventoryRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = QStringLiteral("/items"),
                        .builder = placeholderPage(QStringLiteral("Items")),
                        .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kStockPath,
                             .builder = placeholderPage(
                                 QStringLiteral("Stock"),
                                 [](const RouteState& state) {
                                   return PlaceholderScreen::Arguments{
                                       {kFilterKey, state.queryParameter(kFilterKey).value_or(QStringLiteral("none"))}};
                                 }),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
