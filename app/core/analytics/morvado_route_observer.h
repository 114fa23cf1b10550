// Reports screen views from navigation: a page that replaces another, or that
// shows again when the one above it goes. Pushes are not reported.
#pragma once

#include "core/analytics/app_analytics.h"
#include "core/router/route_observer.h"

#include <memory>

namespace morvado {

class MorvadoRouteObserver : public RouteObserver {
 public:
  explicit MorvadoRouteObserver(std::shared_ptr<AppAnalytics> analytics) : analytics_(std::move(analytics)) {}

  void didReplace(const RouteInfo& route, const RouteInfo& previous) override;
  void didPop(const RouteInfo& route, const RouteInfo& previous) override;

  // A fresh list with one observer, for one stack of the router.
  static RouteObserverList routerObservers(std::shared_ptr<AppAnalytics> analytics);

 private:
  void report(const RouteInfo& route);

  std::shared_ptr<AppAnalytics> analytics_;
};

}  // namespace morvado
