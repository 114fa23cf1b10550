/*
 * Registers the full-screen devices route, open to those who may manage; its builder makes a new
 * screen on each call.
 */
#include "features/waiter/presentation/waiter_routes.h"

#include "features/waiter/presentation/waiter_devices_screen.h"

namespace morvado {

void addWaiterRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builder keeps this address after the function returns, so the container must outlive the
  // routes.
  ProviderContainer* shared = &container;
  routes.addFullScreenRoute({.path = QStringLiteral("/waiter-devices"),
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<WaiterDevicesScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
