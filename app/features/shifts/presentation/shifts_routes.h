// The cash shifts screen, full-screen and open to everyone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

QString shiftsLocation();

void addShiftsRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
