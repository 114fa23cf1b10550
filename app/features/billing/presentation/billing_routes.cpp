/*
 * Ties the billing path to its screen and builds the location that opens it; billingLocation and
 * the route share one path and one query key, so the estimate id written on one side is the id
 * read on the other.
 */
#include "features/billing/presentation/billing_routes.h"

#include "core/router/go_router_provider.h"
#include "features/billing/presentation/billing_screen.h"

namespace morvado {
namespace {

const QString kBillingPath = QStringLiteral("/billing");
const QString kQuotationKey = QStringLiteral("quotation");

}  // namespace

QString billingLocation(std::optional<qint64> quotation) {
  if (!quotation) return kBillingPath;
  return locationWithQuery(kBillingPath, {{kQuotationKey, QString::number(*quotation)}});
}

void addBillingRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builder keeps a reference to the container, which must outlive the routes. The router is
  // read at each navigation, not when the route is added.
  routes.addShellRoute({.path = kBillingPath, .builder = [&container](const RouteState& state) {
                          return std::make_unique<BillingScreen>(
                              container, state.queryNumber(kQuotationKey),
                              [&container](const QString& location) { container.read(goRouterProvider)->go(location); });
                        }});
}

}  // namespace morvado
