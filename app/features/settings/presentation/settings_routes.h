// The settings: the hub in the shell and the shop's own pages above it, all for
// those who may manage. "/cloud-sync" has no page of its own: it forwards to
// the backup settings.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

#include <optional>

namespace morvado {

// The categories a route can open the hub on; About has no route value.
enum class SettingsCategory { business, billing, receipts, restaurant, staff, backup };

QString settingsLocation(std::optional<SettingsCategory> category = std::nullopt);
QString shopProfileLocation();
QString paymentSettingsLocation();
QString teamManagementLocation();  // the page is staff's (addStaffRoutes)

void addSettingsRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
