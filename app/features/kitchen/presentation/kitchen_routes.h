// The restaurant's screens: the table floor in the shell, the kitchen display and the
// table management above it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

void addKitchenRoutes(RouteTable& routes, ProviderContainer& container);

QString tablesLocation();           // the floor of all tables
QString kitchenLocation();          // the kitchen display
QString tableManagementLocation();  // adding, naming and removing tables

}  // namespace morvado
