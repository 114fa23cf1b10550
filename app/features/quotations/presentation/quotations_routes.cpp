#include "features/quotations/presentation/quotations_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {
namespace {

const QString kQuotationsPath = QStringLiteral("/quotations");
const QString kCreatePath = QStringLiteral("/quotations/create");
const QString kFromCartKey = QStringLiteral("fromCart");

}  // namespace

QString estimatesLocation() { return kQuotationsPath; }

QString createEstimateLocation(bool fromCart) {
  return fromCart ? locationWithQuery(kCreatePath, {{kFromCartKey, QStringLiteral("1")}}) : kCreatePath;
}

void addQuotationsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute({.path = kQuotationsPath, .builder = placeholderPage(QStringLiteral("Estimates"))});
  routes.addShellRoute(
      {.path = kCreatePath, .builder = placeholderPage(QStringLiteral("New estimate"), [](const RouteState& state) {
                              const bool fromCart = state.queryParameter(kFromCartKey) == QStringLiteral("1");
                              return PlaceholderScreen::Arguments{
                                  {kFromCartKey, fromCart ? QStringLiteral("true") : QStringLiteral("false")}};
                            })});
}

}  // namespace morvado
