#include "features/notifications/presentation/notifications_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {

QString notificationsLocation() { return QStringLiteral("/notifications"); }

void addNotificationsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addFullScreenRoute(
      {.path = notificationsLocation(), .builder = placeholderPage(QStringLiteral("Notifications"))});
}

}  // namespace morvado
