// The waiter devices screen, full-screen, for those who may manage.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

void addWaiterRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
