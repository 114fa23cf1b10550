// Observers of one stack of pages (the root stack or the shell's own), told of
// every page that comes to the top. Analytics logs screen views through them.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct RouteInfo {
  // The route's name, or its path when it has none; empty for what is no
  // screen of its own (the shell on the root stack, the error page).
  QString name;
  QString location;
};

class RouteObserver {
 public:
  virtual ~RouteObserver() = default;

  // `route` was put on top of `previous` (none: the stack was empty).
  virtual void didPush(const RouteInfo& /*route*/, const std::optional<RouteInfo>& /*previous*/) {}
  // `route` took the place of `previous` (a go, or a redirect on refresh).
  virtual void didReplace(const RouteInfo& /*route*/, const RouteInfo& /*previous*/) {}
  // `route` went away and `previous` is on top again.
  virtual void didPop(const RouteInfo& /*route*/, const RouteInfo& /*previous*/) {}
};

using RouteObserverList = std::vector<std::shared_ptr<RouteObserver>>;
// Makes a fresh list for one stack; each stack gets observers of its own.
using RouteObserverFactory = std::function<RouteObserverList()>;

}  // namespace morvado
