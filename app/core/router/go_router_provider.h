// The register's one router, for any screen that moves to another page. The
// program defines it, as only the program knows every feature's routes.
//
//   container.read(goRouterProvider)->push(stockLocation("low"));
#pragma once

#include "core/providers/provider.h"
#include "core/router/router.h"

#include <memory>

namespace morvado {

// Lives while watched; watched again after it went, it starts over on the dashboard.
extern const Provider<std::shared_ptr<Router>> goRouterProvider;

}  // namespace morvado
