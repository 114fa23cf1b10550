// The observers each stack of the register's router gets (root and shell,
// a fresh list for each): analytics logs screen views through them.
#pragma once

#include "core/analytics/morvado_route_observer.h"
#include "core/providers/provider.h"
#include "core/router/route_observer.h"

namespace morvado {

extern const Provider<RouteObserverFactory> routeObserversProvider;

}  // namespace morvado
