// The estimates: their list and a new estimate, in the shell and open to everyone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

// The list of saved estimates.
QString estimatesLocation();

// `fromCart`: the new estimate starts from the cart's lines.
QString createEstimateLocation(bool fromCart);

void addQuotationsRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
