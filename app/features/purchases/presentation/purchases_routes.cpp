#include "features/purchases/presentation/purchases_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {
namespace {

const QString kSuppliersPath = QStringLiteral("/suppliers");
const QString kSupplierPattern = QStringLiteral("/suppliers/:id");
const QString kIdKey = QStringLiteral("id");

}  // namespace

QString suppliersLocation() { return kSuppliersPath; }

QString supplierLocation(qint64 id) { return locationFromPattern(kSupplierPattern, {{kIdKey, QString::number(id)}}); }

void addPurchasesRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/purchase-orders"),
                             .builder = placeholderPage(QStringLiteral("Purchase orders")),
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kSuppliersPath,
                             .builder = placeholderPage(QStringLiteral("Suppliers")),
                             .access = {.needsManage = true}});
  // An id that is no whole number opens the screen with -1, which it handles itself.
  routes.addFullScreenRoute(
      {.path = kSupplierPattern,
       .builder = placeholderPage(
           QStringLiteral("Supplier"),
           [](const RouteState& state) {
             return PlaceholderScreen::Arguments{{kIdKey, QString::number(state.pathNumber(kIdKey).value_or(-1))}};
           }),
       .access = {.needsManage = true}});
}

}  // namespace morvado
