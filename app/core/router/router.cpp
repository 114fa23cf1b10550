/*
 * Keeps the two page stacks and changes them one navigation at a time. go, push, pop and refresh
 * queue a closure; while no hold is left, applyRequests runs them in order, and each edits the
 * stacks inside changeStacks, which then signals the view and tells the observers. A location
 * becomes a page through resolve, which follows redirects and hands the settled address to match.
 * Observer events are worked out by comparing page ids, so a page that stays must keep its id.
 */
#include "core/router/router.h"

#include "core/router/route_pattern.h"

#include <QScopeGuard>

#include <algorithm>

namespace morvado {
namespace {

RouteInfo infoOf(const RoutePage& page) {
  if (!page.route) return {QString(), page.state.location.text};
  // Without a name the actual path is used, not the pattern: "/suppliers/7" for "/suppliers/:id".
  const QString& name = page.route->name.isEmpty() ? page.state.location.path : page.route->name;
  return {name, page.state.location.text};
}

bool startsWith(const std::vector<quint64>& ids, const std::vector<quint64>& prefix) {
  return prefix.size() <= ids.size() && std::equal(prefix.begin(), prefix.end(), ids.begin());
}

}  // namespace

Router::Hold::Hold(Router& router) : router_(router) { ++router_.holds_; }

Router::Hold::~Hold() {
  if (--router_.holds_ == 0) router_.applyRequests();
}

Router::Router(RouterConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
  if (config_.refreshListenable) {
    refreshSubscription_ = config_.refreshListenable->addListener([this](const int&) { refresh(); });
  }
  // Run directly, when no view can be connected to changed() yet, so a view has to sync itself
  // once at the start. The configured observers do hear of this page.
  changeStacks([this] { replaceWith(resolve(config_.initialLocation)); });
}

Router::~Router() = default;

void Router::request(std::function<void()> navigation) {
  requests_.push_back(std::move(navigation));
  if (holds_ == 0) applyRequests();
}

// A request applied here may ask for more; they queue up behind it.
void Router::applyRequests() {
  if (applying_) return;
  applying_ = true;
  // Reset even when a request throws, or later navigations would queue up and never run.
  const auto done = qScopeGuard([this] { applying_ = false; });
  while (!requests_.empty() && holds_ == 0) {
    const std::function<void()> next = std::move(requests_.front());
    requests_.pop_front();
    next();
  }
}

void Router::go(const QString& location) {
  request([this, location] { changeStacks([this, &location] { replaceWith(resolve(location)); }); });
}

void Router::push(const QString& location) {
  request([this, location] {
    changeStacks([this, &location] {
      RoutePage next = resolve(location);
      // A shell page would be hidden beneath full-screen pages, so those close first.
      if (next.inShell) {
        fullScreenPages_.clear();
        shellPages_.push_back(std::move(next));
      } else {
        fullScreenPages_.push_back(std::move(next));
      }
    });
  });
}

bool Router::canPop() const {
  // A single full-screen page can close if the shell has a page to show; without one, the last
  // page must stay.
  if (!fullScreenPages_.empty()) return fullScreenPages_.size() > 1 || !shellPages_.empty();
  return shellPages_.size() > 1;
}

bool Router::pop() {
  if (!canPop()) return false;
  request([this] {
    // A navigation queued earlier may have left nothing to go back to by now.
    if (!canPop()) return;
    changeStacks([this] {
      if (!fullScreenPages_.empty()) {
        fullScreenPages_.pop_back();
      } else {
        shellPages_.pop_back();
      }
    });
  });
  return true;
}

void Router::refresh() {
  request([this] {
    changeStacks([this] {
      // The top page is left out here and handled after, as its redirect acts like a go and may
      // clear the pages under it.
      recheckLowerPages();
      const RoutePage top = current();
      RoutePage resolved = resolve(top.state.location.text);
      if (redirected(top, resolved)) replaceWith(std::move(resolved));
    });
  });
}

const RoutePage& Router::current() const {
  return fullScreenPages_.empty() ? shellPages_.back() : fullScreenPages_.back();
}

RoutePage Router::resolve(const QString& location) {
  QStringList chain{location};
  QString next = location;
  for (;;) {
    const std::optional<RouteLocation> parsed = RouteLocation::parse(next);
    if (!parsed) return errorPage(next, QStringLiteral("There is no page at %1.").arg(next));
    const std::optional<QString> redirect = config_.redirect ? config_.redirect(*parsed, covering(*parsed)) : std::nullopt;
    // A redirect to the same address counts as settled, which keeps a rule that returns its own
    // target from looping.
    if (!redirect || *redirect == next) return match(*parsed);
    chain.append(*redirect);
    // The chain includes the starting address, so five redirects make 6 entries and pass, while a
    // sixth makes 7 and ends on the error page.
    if (chain.size() > kMaxRedirects + 1) {
      return errorPage(location, QStringLiteral("Too many redirects: %1.").arg(chain.join(QStringLiteral(" → "))));
    }
    next = *redirect;
  }
}

std::pair<const Route*, bool> Router::find(const QStringList& segments) const {
  if (config_.shell) {
    // The first match wins, so "/items/new" has to come before "/items/:id" to be reached.
    for (const Route& route : config_.shell->routes) {
      if (matchRoutePattern(route.path, segments)) return {&route, true};
    }
  }
  for (const Route& route : config_.routes) {
    if (matchRoutePattern(route.path, segments)) return {&route, false};
  }
  return {nullptr, false};
}

const Route* Router::covering(const RouteLocation& location) const {
  QStringList segments = location.segments;
  for (;;) {
    if (const Route* route = find(segments).first) return route;
    if (segments.isEmpty()) return nullptr;
    segments.removeLast();
  }
}

RoutePage Router::match(const RouteLocation& location) {
  const auto [route, inShell] = find(location.segments);
  if (!route) return errorPage(location.text, QStringLiteral("There is no page at %1.").arg(location.text));
  std::map<QString, QString> parameters = *matchRoutePattern(route->path, location.segments);
  return page(route, inShell, RouteState{location, route->path, std::move(parameters), QString()});
}

RoutePage Router::errorPage(const QString& location, const QString& message) {
  RouteState state;
  state.location = RouteLocation::parse(location).value_or(RouteLocation{location, QString(), {}, {}});
  state.error = message;
  return page(nullptr, false, std::move(state));
}

RoutePage Router::page(const Route* route, bool inShell, RouteState state) {
  // Ids start at 1 and are not reused; 0 is left for the shell in rootSnapshot.
  return RoutePage{nextId_++, route, inShell, std::move(state)};
}

void Router::replaceWith(RoutePage page) {
  if (page.inShell) {
    fullScreenPages_.clear();
    shellPages_ = {std::move(page)};
  } else {
    fullScreenPages_ = {std::move(page)};
  }
}

bool Router::redirected(const RoutePage& page, const RoutePage& resolved) const {
  return resolved.state.location.text != page.state.location.text ||
         resolved.state.isError() != page.state.isError();
}

void Router::recheckLowerPages() {
  const quint64 topId = current().id;
  const auto recheck = [this, topId](std::vector<RoutePage>& stack, bool shellStack) {
    std::vector<RoutePage> kept;
    for (RoutePage& page : stack) {
      if (page.id == topId) {
        kept.push_back(std::move(page));
        continue;
      }
      RoutePage resolved = resolve(page.state.location.text);
      if (!redirected(page, resolved)) {
        kept.push_back(std::move(page));
      } else if (resolved.inShell == shellStack) {
        // The new page takes the old one's place in the same stack. An error page counts as
        // full-screen, so a shell page that now resolves to one closes instead.
        kept.push_back(std::move(resolved));
      }
      // A page sent to the other stack cannot stay in this one: it closes.
    }
    stack = std::move(kept);
  };
  recheck(shellPages_, true);
  recheck(fullScreenPages_, false);
}

Router::StackSnapshot Router::rootSnapshot() const {
  StackSnapshot snapshot;
  // The shell is one page of the root stack, with id 0; it is no screen itself.
  if (!shellPages_.empty()) {
    snapshot.ids.push_back(0);
    snapshot.top = RouteInfo{QString(), shellPages_.back().state.location.text};
  }
  for (const RoutePage& page : fullScreenPages_) snapshot.ids.push_back(page.id);
  if (!fullScreenPages_.empty()) snapshot.top = infoOf(fullScreenPages_.back());
  return snapshot;
}

Router::StackSnapshot Router::shellSnapshot() const {
  StackSnapshot snapshot;
  for (const RoutePage& page : shellPages_) snapshot.ids.push_back(page.id);
  if (!shellPages_.empty()) snapshot.top = infoOf(shellPages_.back());
  return snapshot;
}

void Router::changeStacks(const std::function<void()>& change) {
  // Held until the observers have been told, so whatever the view or an observer asks for waits.
  // Its end then runs the queue, unless applyRequests is already looping.
  const Hold hold(*this);
  const StackSnapshot rootBefore = rootSnapshot();
  const StackSnapshot shellBefore = shellSnapshot();
  change();
  emit changed();

  const auto tell = [](const RouteObserverList& observers, const StackSnapshot& before, const StackSnapshot& after) {
    // An unchanged top is no event, so moves within a bare shell are silent for the root
    // observers, whose last id stays 0.
    if (!after.top || (before.top && before.ids.back() == after.ids.back())) return;
    for (const auto& observer : observers) {
      if (!before.top) {
        observer->didPush(*after.top, std::nullopt);
      } else if (after.ids.size() == before.ids.size() + 1 && startsWith(after.ids, before.ids)) {
        // A go to a full-screen page over the bare shell lands here too: {0} becomes {0, 4}.
        observer->didPush(*after.top, before.top);
      } else if (after.ids.size() < before.ids.size() && startsWith(before.ids, after.ids)) {
        // Several pages closing at once give one event: {0, 4, 5} to {0} is a single pop from page
        // 5.
        observer->didPop(*before.top, *after.top);
      } else {
        observer->didReplace(*after.top, *before.top);
      }
    }
  };
  tell(config_.observers, rootBefore, rootSnapshot());
  if (config_.shell) tell(config_.shell->observers, shellBefore, shellSnapshot());
}

}  // namespace morvado
