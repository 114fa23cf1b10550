// Route definitions: a path pattern of literal segments and ":name"
// parameters, and the builder of its page.
//
//   Route{"/suppliers/:id", [](const RouteState& state) {
//     return std::make_unique<SupplierDetailScreen>(state.pathParameter("id").toLongLong());
//   }};
#pragma once

#include "core/router/route_observer.h"
#include "core/router/route_state.h"
#include "core/router/shell_frame.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace morvado {

using PageBuilder = std::function<std::unique_ptr<QWidget>(const RouteState&)>;

// Builds the frame given the first page's path and the page area, which the
// frame places in its layout; the router swaps the pages inside that area.
using ShellBuilder = std::function<std::unique_ptr<ShellFrame>(const QString& path, QWidget* pageArea)>;

struct Route {
  QString path;
  PageBuilder builder;
  QString name = {};
};

// Routes whose pages show inside one frame, with a stack of their own.
struct ShellRoute {
  ShellBuilder builder;
  std::vector<Route> routes;
  RouteObserverList observers;
};

}  // namespace morvado
