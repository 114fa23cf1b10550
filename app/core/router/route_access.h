// Who may open a route, declared with the route itself. The app's one
// redirect reads it; an address below a route ("/stock/low") shares its rule.
//
//   Route{.path = "/stock", .builder = buildStock, .access = {.needsManage = true}};
//   Route{.path = "/customers", .builder = buildCustomers, .access = {.moduleSwitch = &customerModuleVisibleProvider}};
#pragma once

#include "core/providers/provider.h"

namespace morvado {

struct RouteAccess {
  // The owner's screens: staff who may not manage are sent to the restricted page.
  bool needsManage = false;
  // A module the shop can switch off: while this reads false the route leads to the start page.
  const Provider<bool>* moduleSwitch = nullptr;
};

}  // namespace morvado
