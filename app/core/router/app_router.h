// The register's route table: the shell's pages and the full-screen ones,
// the arguments each takes from its location, and the redirects that keep
// staff without manage rights out of the owner's screens. It opens on
// "/dashboard"; a change of "may manage" runs the redirects again at once.
//
//   Subscription keep = container.listen(goRouterProvider, [](auto&) {});   // what the root app holds
//   auto* view = new RouterView(container.read(goRouterProvider), root);
//   container.read(goRouterProvider)->push("/stock?filter=low");
#pragma once

#include "core/providers/provider.h"
#include "core/router/router.h"

#include <memory>

namespace morvado {

std::shared_ptr<Router> goRouter(Ref& ref);

// Lives while watched; watched again after it went, it starts over on "/dashboard".
inline const Provider<std::shared_ptr<Router>> goRouterProvider{
    "goRouterProvider", [](Ref& ref) { return goRouter(ref); }, Disposal::AutoDispose};

}  // namespace morvado
