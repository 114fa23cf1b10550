// The GST filing screen, full-screen, for those who may manage.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

QString gstFilingLocation();

void addGstRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
