/*
 * Maps the purchase order and supplier paths to their screens, each a full-screen route that needs
 * the manage right. The same path constants serve the location functions and the route table, so a
 * pushed location and the route it should match change together.
 */
#include "features/purchases/presentation/purchases_routes.h"

#include "features/purchases/presentation/purchase_orders_screen.h"
#include "features/purchases/presentation/supplier_detail_screen.h"
#include "features/purchases/presentation/suppliers_screen.h"

namespace morvado {
namespace {

const QString kPurchaseOrdersPath = QStringLiteral("/purchase-orders");
const QString kSuppliersPath = QStringLiteral("/suppliers");
const QString kSupplierPattern = QStringLiteral("/suppliers/:id");
// Must spell the name after the colon in kSupplierPattern: it fills the pattern, so id 7 gives
// "/suppliers/7", and it reads the number back when the route is built.
const QString kIdKey = QStringLiteral("id");

}  // namespace

QString purchaseOrdersLocation() { return kPurchaseOrdersPath; }

QString suppliersLocation() { return kSuppliersPath; }

QString supplierLocation(qint64 id) { return locationFromPattern(kSupplierPattern, {{kIdKey, QString::number(id)}}); }

void addPurchasesRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builders run after this function has returned, each time a page is opened, so the
  // container must outlive the route table that holds them.
  ProviderContainer* shared = &container;
  routes.addFullScreenRoute({.path = kPurchaseOrdersPath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<PurchaseOrdersScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kSuppliersPath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<SuppliersScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
  // An id that is no whole number opens the page with -1, which matches no supplier.
  routes.addFullScreenRoute({.path = kSupplierPattern,
                             .builder = [shared](const RouteState& state) -> std::unique_ptr<QWidget> {
                               return std::make_unique<SupplierDetailScreen>(*shared,
                                                                             state.pathNumber(kIdKey).value_or(-1));
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
