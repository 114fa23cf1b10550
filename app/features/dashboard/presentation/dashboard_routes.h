// The dashboard, the register's start page.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

QString dashboardLocation();

void addDashboardRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
