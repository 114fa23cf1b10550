// The expenses screen, full-screen, for those who may manage.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

void addExpensesRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
