// The register's router: the routes every feature adds, the shell around the
// shell's pages, and the one redirect that reads each route's access rule. It
// opens on the dashboard; a change of "may manage" runs the redirect again at
// once for the pages on the stacks.
//
//   Subscription keep = container.listen(goRouterProvider, [](auto&) {});   // what the root app holds
//   auto* view = new RouterView(container.read(goRouterProvider), root);
//   container.read(goRouterProvider)->push(stockLocation("low"));
#pragma once

#include "core/providers/provider.h"
#include "core/router/go_router_provider.h"
#include "core/router/router.h"

#include <memory>

namespace morvado {

std::shared_ptr<Router> goRouter(Ref& ref);

}  // namespace morvado
