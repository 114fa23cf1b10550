// Route definitions: a path pattern of literal segments and ":name"
// parameters, the builder of its page and who may open it.
//
//   Route{.path = "/suppliers/:id", .builder = [](const RouteState& state) {
//     return std::make_unique<SupplierDetailScreen>(state.pathNumber("id").value_or(-1));
//   }, .access = {.needsManage = true}};
#pragma once

#include "core/router/route_access.h"
#include "core/router/route_observer.h"
#include "core/router/route_state.h"
#include "core/router/shell_frame.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace morvado {

class Router;

using PageBuilder = std::function<std::unique_ptr<QWidget>(const RouteState&)>;

// Builds the frame given the router it navigates through, the first page's
// path and the page area, which the frame places in its layout; the router
// swaps the pages inside that area.
using ShellBuilder = std::function<std::unique_ptr<ShellFrame>(Router& router, const QString& path, QWidget* pageArea)>;

struct Route {
  QString path;
  PageBuilder builder;
  QString name = {};
  RouteAccess access = {};
};

// Routes whose pages show inside one frame, with a stack of their own.
struct ShellRoute {
  ShellBuilder builder;
  std::vector<Route> routes;
  RouteObserverList observers;
};

}  // namespace morvado
