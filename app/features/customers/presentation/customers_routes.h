// The customer list, in the shell while the customer module is on.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

void addCustomersRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
