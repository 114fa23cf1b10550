// The notification centre, full-screen and open to everyone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

QString notificationsLocation();

void addNotificationsRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
