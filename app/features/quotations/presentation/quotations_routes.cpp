/*
 * Maps the two estimate locations to their screens and supplies the navigation those screens call
 * back into. The list and the create screen do not know each other: a save raises a shared
 * counter, and the list reads again when it changes.
 */
#include "features/quotations/presentation/quotations_routes.h"

#include "core/router/go_router_provider.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/quotations/presentation/create_estimate_screen.h"
#include "features/quotations/presentation/quotations_list_screen.h"

namespace morvado {
namespace {

const QString kQuotationsPath = QStringLiteral("/quotations");
const QString kCreatePath = QStringLiteral("/quotations/create");
const QString kFromCartKey = QStringLiteral("fromCart");

}  // namespace

QString estimatesLocation() { return kQuotationsPath; }

// Gives "/quotations/create" alone, or with fromCart=1 in its query; the route below reads the
// same key back.
QString createEstimateLocation(bool fromCart) {
  return fromCart ? locationWithQuery(kCreatePath, {{kFromCartKey, QStringLiteral("1")}}) : kCreatePath;
}

void addQuotationsRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builders and callbacks run long after this function returns. They copy this pointer, so
  // the container must outlive the routes and their screens.
  ProviderContainer* shared = &container;
  routes.addShellRoute(
      {.path = kQuotationsPath, .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
         return std::make_unique<QuotationsListScreen>(
             *shared, QuotationsListNavigation{
                          .openInRegister = [shared](std::int64_t id) { shared->read(goRouterProvider)->go(billingLocation(id)); },
                          .createEstimate = [shared] { shared->read(goRouterProvider)->push(createEstimateLocation(false)); },
                          .customers = [shared] { shared->read(goRouterProvider)->go(QStringLiteral("/customers")); }});
       }});
  routes.addShellRoute(
      {.path = kCreatePath, .builder = [shared](const RouteState& state) -> std::unique_ptr<QWidget> {
         // Only the exact value "1" counts; a missing or different value starts an estimate
         // without the cart.
         const bool fromCart = state.queryParameter(kFromCartKey) == QStringLiteral("1");
         return std::make_unique<CreateEstimateScreen>(*shared, fromCart, [shared](bool saved) {
           // Raised before the pop, and only after a save, so leaving without saving causes no new
           // read.
           if (saved) shared->notifier(savedEstimatesProvider)->update([](int count) { return count + 1; });
           shared->read(goRouterProvider)->pop();
         });
       }});
}

}  // namespace morvado
