// The customer list in the shell, and the customer's page, the new-customer
// form and the edit form over it, while the customer module is on.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

#include <cstdint>

namespace morvado {

QString customerLocation(std::int64_t id);

void addCustomersRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
