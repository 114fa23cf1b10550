// Purchase orders and suppliers, full-screen, for those who may manage.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/route_table.h"

#include <QString>

namespace morvado {

QString purchaseOrdersLocation();
QString suppliersLocation();
QString supplierLocation(qint64 id);

void addPurchasesRoutes(RouteTable& routes, ProviderContainer& container);

}  // namespace morvado
