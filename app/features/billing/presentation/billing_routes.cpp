#include "features/billing/presentation/billing_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {
namespace {

const QString kBillingPath = QStringLiteral("/billing");
const QString kQuotationKey = QStringLiteral("quotation");

QString shownNumber(const std::optional<qint64>& number) {
  return number ? QString::number(*number) : QStringLiteral("none");
}

}  // namespace

QString billingLocation(std::optional<qint64> quotation) {
  if (!quotation) return kBillingPath;
  return locationWithQuery(kBillingPath, {{kQuotationKey, QString::number(*quotation)}});
}

void addBillingRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute(
      {.path = kBillingPath,
       .builder = placeholderPage(QStringLiteral("Billing"), [](const RouteState& state) {
         return PlaceholderScreen::Arguments{{kQuotationKey, shownNumber(state.queryNumber(kQuotationKey))}};
       })});
}

}  // namespace morvado
