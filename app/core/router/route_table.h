// The routes of the app as its features add them: the pages inside the
// shell, the full-screen pages above it, and addresses with no page of their
// own that forward to another location. Each feature adds its own routes in
// one function; the app's router is built from the table they fill.
//
//   void addInventoryRoutes(RouteTable& routes, ProviderContainer& container) {
//     routes.addShellRoute({.path = "/items", .builder = buildItems, .access = {.needsManage = true}});
//     routes.addFullScreenRoute({.path = "/stock", .builder = buildStock, .access = {.needsManage = true}});
//   }
#pragma once

#include "core/router/route.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace morvado {

class RouteTable {
 public:
  using Forwards = std::map<QString, QString>;  // path → location

  // Routes are matched in the order they were added.
  void addShellRoute(Route route) { shellRoutes_.push_back(std::move(route)); }
  void addFullScreenRoute(Route route) { fullScreenRoutes_.push_back(std::move(route)); }
  void addForward(const QString& path, const QString& location) { forwards_[path] = location; }

  const std::vector<Route>& shellRoutes() const { return shellRoutes_; }
  const std::vector<Route>& fullScreenRoutes() const { return fullScreenRoutes_; }
  const Forwards& forwards() const { return forwards_; }

 private:
  std::vector<Route> shellRoutes_;
  std::vector<Route> fullScreenRoutes_;
  Forwards forwards_;
};

}  // namespace morvado
