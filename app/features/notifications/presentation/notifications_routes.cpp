/*
 * Adds one full-screen route whose builder makes a new screen and gives it callbacks into the
 * app's router.
 */
#include "features/notifications/presentation/notifications_routes.h"

#include "core/router/go_router_provider.h"
#include "features/notifications/presentation/notifications_screen.h"

namespace morvado {

QString notificationsLocation() { return QStringLiteral("/notifications"); }

void addNotificationsRoutes(RouteTable& routes, ProviderContainer& container) {
  routes.addFullScreenRoute(
      {.path = notificationsLocation(), .builder = [&container](const RouteState&) -> std::unique_ptr<QWidget> {
         // The router is read when a callback runs, not while routes are being added. The
         // container is held by reference, so it must outlive them.
         return std::make_unique<NotificationsScreen>(
             container,
             NotificationNavigation{
                 .go = [&container](const QString& to) { container.read(goRouterProvider)->go(to); },
                 .push = [&container](const QString& to) { container.read(goRouterProvider)->push(to); }});
       }});
}

}  // namespace morvado
