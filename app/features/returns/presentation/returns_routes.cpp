#include "features/returns/presentation/returns_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addReturnsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/returns"),
                             .builder = placeholderPage(QStringLiteral("Returns")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
