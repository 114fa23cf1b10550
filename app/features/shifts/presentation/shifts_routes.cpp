/*
 * Registers the cash shifts screen as a full-screen route; its builder makes a new screen per call
 * and keeps a pointer to the container, which must outlive it.
 */
#include "features/shifts/presentation/shifts_routes.h"

#include "features/shifts/presentation/shifts_screen.h"

namespace morvado {

QString shiftsLocation() { return QStringLiteral("/shifts"); }

void addShiftsRoutes(RouteTable& routes, ProviderContainer& container) {
  ProviderContainer* shared = &container;
  routes.addFullScreenRoute({.path = shiftsLocation(), .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<ShiftsScreen>(*shared);
                             }});
}

}  // namespace morvado
