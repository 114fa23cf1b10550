/*
 * Supplies a factory whose observer lists share one analytics object, so a repeated path is
 * recognised across stacks too.
 */
#include "core/analytics/route_observers_provider.h"

namespace morvado {

const Provider<RouteObserverFactory> routeObserversProvider{
    "routeObserversProvider", [](Ref& ref) -> RouteObserverFactory {
      auto analytics = ref.watch(appAnalyticsProvider);
      return [analytics] { return MorvadoRouteObserver::routerObservers(analytics); };
    }};

}  // namespace morvado
