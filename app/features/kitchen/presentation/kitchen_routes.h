// The restaurant's screens: the table floor in the shell, the kitchen display and the
// table management above it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

void addKitchenRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
