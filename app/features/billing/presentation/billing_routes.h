// The billing screen, in the shell and open to everyone; it may open with an estimate to load
// into the cart.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

#include <optional>

namespace morvado {

// `quotation`: the id of the estimate to load into the cart.
QString billingLocation(std::optional<qint64> quotation = std::nullopt);

void addBillingRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
