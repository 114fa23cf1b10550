// The observers each stack of the register's router gets (root and shell,
// a fresh list for each). None by default; analytics logs screen views here.
#pragma once

#include "core/providers/provider.h"
#include "core/router/route_observer.h"

namespace morvado {

inline const Provider<RouteObserverFactory> routeObserversProvider{
    "routeObserversProvider", [](Ref&) -> RouteObserverFactory { return [] { return RouteObserverList(); }; }};

}  // namespace morvado
