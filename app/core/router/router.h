// The app's one router: a root stack of full-screen pages above an optional
// shell, whose pages have a stack of their own. Every navigation runs the
// redirect first (chains of at most kMaxRedirects), then matches the shell's
// routes and then the full-screen ones; an address without a page, or a chain
// that goes on too long, shows the error page. Everything runs on the UI thread.
//
//   RouterConfig config;
//   config.shell = ShellRoute{buildShell, {{"/dashboard", buildDashboard}}};
//   config.routes = {{"/stock", buildStock}};
//   config.initialLocation = "/dashboard";
//   auto router = std::make_shared<Router>(std::move(config));
//   router->push("/stock?filter=low");   // on top of the shell
//   router->pop();                       // back to the dashboard
//
// go() replaces: a shell page becomes the shell's only page and the pages
// above the shell close; a full-screen page replaces those above the shell
// and leaves the shell's page below it, so going back returns there.
//
// The stacks never change while a change is being shown: a navigation asked
// for then (by a page's builder, an observer, a refresh) waits, and is
// applied once the view has caught up.
#pragma once

#include "core/providers/state_notifier.h"
#include "core/router/route.h"
#include "core/router/route_location.h"
#include "core/router/route_observer.h"
#include "core/router/route_state.h"
#include "core/utils/subscription.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// Gives the location to go to instead, or none to stay. `route` covers the
// location: the route it names or, for an address below one ("/stock/low"),
// the nearest route above it; null when there is none.
using Redirect = std::function<std::optional<QString>(const RouteLocation& location, const Route* route)>;

struct RouterConfig {
  std::optional<ShellRoute> shell;
  std::vector<Route> routes;  // full-screen, above the shell
  QString initialLocation = QStringLiteral("/");
  Redirect redirect;
  // Each change runs the redirect again for the pages on the stacks.
  std::shared_ptr<const StateNotifier<int>> refreshListenable;
  RouteObserverList observers;  // of the root stack
};

// One page on a stack; `route` is null for the error page.
struct RoutePage {
  quint64 id = 0;
  const Route* route = nullptr;
  bool inShell = false;
  RouteState state;
};

class Router : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxRedirects = 5;

  // While one lives, navigations wait; they are applied in order when the
  // last one ends. The view holds one while it builds pages.
  class Hold {
   public:
    explicit Hold(Router& router);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Router& router_;
  };

  explicit Router(RouterConfig config, QObject* parent = nullptr);
  ~Router() override;

  void go(const QString& location);
  void push(const QString& location);
  // False when there is no page below the current one. Asked for while a
  // change is shown, it goes back from the page on top when its turn comes.
  bool pop();
  bool canPop() const;
  // Runs the redirect again for every page on the stacks.
  void refresh();

  // The page on top: the last full-screen page, else the shell's top page.
  const RoutePage& current() const;
  QString location() const { return current().state.location.text; }
  const std::vector<RoutePage>& shellPages() const { return shellPages_; }
  const std::vector<RoutePage>& fullScreenPages() const { return fullScreenPages_; }
  const ShellRoute* shellRoute() const { return config_.shell ? &*config_.shell : nullptr; }
  const std::vector<Route>& fullScreenRoutes() const { return config_.routes; }
  const QString& initialLocation() const { return config_.initialLocation; }

 signals:
  // The stacks changed; the view shows the new top.
  void changed();

 private:
  struct StackSnapshot {
    std::vector<quint64> ids;
    std::optional<RouteInfo> top;
  };

  // Runs `navigation` now, or once no hold is left.
  void request(std::function<void()> navigation);
  void applyRequests();

  RoutePage resolve(const QString& location);
  RoutePage match(const RouteLocation& location);
  // The first route matching `segments`, and whether it is a shell route.
  std::pair<const Route*, bool> find(const QStringList& segments) const;
  const Route* covering(const RouteLocation& location) const;
  RoutePage errorPage(const QString& location, const QString& message);
  RoutePage page(const Route* route, bool inShell, RouteState state);
  void replaceWith(RoutePage page);
  // Redirected pages below the top give way to where they are sent.
  void recheckLowerPages();
  bool redirected(const RoutePage& page, const RoutePage& resolved) const;

  StackSnapshot rootSnapshot() const;
  StackSnapshot shellSnapshot() const;
  void changeStacks(const std::function<void()>& change);

  RouterConfig config_;
  std::vector<RoutePage> shellPages_;
  std::vector<RoutePage> fullScreenPages_;
  quint64 nextId_ = 1;
  Subscription refreshSubscription_;
  std::deque<std::function<void()>> requests_;
  int holds_ = 0;
  bool applying_ = false;
};

}  // namespace morvado
