/*
 * Picks the page now showing out of each navigation callback and spawns its report, so navigation
 * does not wait for analytics.
 */
#include "core/analytics/morvado_route_observer.h"

namespace morvado {

void MorvadoRouteObserver::didReplace(const RouteInfo& route, const RouteInfo&) { report(route); }

void MorvadoRouteObserver::didPop(const RouteInfo&, const RouteInfo& previous) { report(previous); }

void MorvadoRouteObserver::report(const RouteInfo& route) {
  // A route without a name has no path to report.
  if (route.name.isEmpty()) return;
  spawn(analytics_->trackNavigation(route.name));
}

RouteObserverList MorvadoRouteObserver::routerObservers(std::shared_ptr<AppAnalytics> analytics) {
  return {std::make_shared<MorvadoRouteObserver>(std::move(analytics))};
}

}  // namespace morvado
