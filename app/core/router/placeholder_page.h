// The page of a route whose screen is not built yet: a PlaceholderScreen with
// the screen's title and the arguments it would read from the location.
// Swapping in the real screen changes only the route's builder.
//
//   routes.addShellRoute({.path = "/reports", .builder = placeholderPage("Reports")});
//   placeholderPage("Stock", [](const RouteState& state) {
//     return PlaceholderScreen::Arguments{{"filter", state.queryParameter("filter").value_or("none")}};
//   });
#pragma once

#include "core/router/route.h"
#include "core/widgets/placeholder_screen.h"

#include <functional>

namespace morvado {

using PlaceholderArguments = std::function<PlaceholderScreen::Arguments(const RouteState&)>;

PageBuilder placeholderPage(const QString& title, PlaceholderArguments arguments = {});

}  // namespace morvado
