// The catalogue and the stock, for those who may manage: the items in the shell, the stock
// screen above it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

#include <optional>

namespace morvado {

QString itemsLocation();
// `filter` is passed on as text; the stock screen knows "low" and "out".
QString stockLocation(const std::optional<QString>& filter = std::nullopt);

void addInventoryRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
