// The staff screens: the restricted page in the shell for everyone, the staff list and the
// attendance above it for those who may manage.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

// Where staff who may not manage land instead of `from`, the path refused.
QString restrictedLocation(const QString& from);

void addStaffRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
