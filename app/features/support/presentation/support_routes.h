// The support page, in the shell and open to everyone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

void addSupportRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
