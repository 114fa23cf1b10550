// The printer settings, full-screen and open to everyone: a cashier may set up the printer.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

namespace morvado {

inline const QString kPrinterSettingsPath = QStringLiteral("/printer-settings");

QString printerSettingsLocation();

void addHardwareRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
