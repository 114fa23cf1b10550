#include "features/gst/presentation/gst_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

void addGstRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute({.path = QStringLiteral("/gst-filing"),
                             .builder = placeholderPage(QStringLiteral("GST filing")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
