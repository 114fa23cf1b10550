/*
 * Exercises location parsing, route matching, the two page stacks, redirects and the view that
 * shows the outcome. Most router tests build a TestRouter, send it locations with go, push or pop,
 * and read back what the view shows, which paths the shell frame was given and what the observers
 * of both stacks wrote to one shared log. Shell pages sit inside the shell frame, while
 * full-screen pages lie on a root stack and cover it. The page shown changes at once, but dropped
 * widgets go later, so tests that count or compare widgets call settle first.
 */
#include "core/router/route_location.h"
#include "core/router/router.h"
#include "core/router/router_error_page.h"
#include "core/router/router_view.h"
#include "core/widgets/placeholder_screen.h"
#include "support/settle_events.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvado {
namespace {

using testing::settle;

// Remembers every path the router hands it.
class RecordingShell : public ShellFrame {
 public:
  // The path given at construction is the first entry, so paths holds the start location before
  // setLocation is ever called. Adding the page area to the layout makes it a child of this frame.
  RecordingShell(const QString& path, QWidget* pageArea) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageArea);
    paths.append(path);
  }
  void setLocation(const QString& path) override { paths.append(path); }

  // Kept in call order with repeats. Tests compare the complete list, so one setLocation call too
  // many or too few fails them.
  QStringList paths;
};

// Writes one line per event as stack, event, route and previous route: going from "/home" to
// "/list" gives "shell replace /list /home". The root and shell observers append to the same list,
// which lets a test check the order of events across both stacks.
class RecordingObserver : public RouteObserver {
 public:
  RecordingObserver(QString stack, QStringList& log) : stack_(std::move(stack)), log_(log) {}

  // Only a push can lack a previous route, when it is the first on its stack. That is logged as
  // "-", distinct from "()", which is a route that exists but has no name.
  void didPush(const RouteInfo& route, const std::optional<RouteInfo>& previous) override {
    record(QStringLiteral("push"), route, previous ? shown(*previous) : QStringLiteral("-"));
  }
  void didReplace(const RouteInfo& route, const RouteInfo& previous) override {
    record(QStringLiteral("replace"), route, shown(previous));
  }
  // Here route is the page that closes and previous the one it uncovers, as in "root pop /about
  // /detail".
  void didPop(const RouteInfo& route, const RouteInfo& previous) override {
    record(QStringLiteral("pop"), route, shown(previous));
  }

 private:
  // Routes set up without a name of their own report their path, while "/items/:id" is named
  // "item" in TestRouter. The shell's entry on the root stack and the error pages have an empty
  // name and come out as "()".
  static QString shown(const RouteInfo& route) { return route.name.isEmpty() ? QStringLiteral("()") : route.name; }
  void record(const QString& what, const RouteInfo& route, const QString& previous) {
    log_.append(stack_ + QLatin1Char(' ') + what + QLatin1Char(' ') + shown(route) + QLatin1Char(' ') + previous);
  }

  QString stack_;
  // A reference, so the list must outlive every observer that writes to it.
  QStringList& log_;
};

// Pages that show which route built them and for which location.
PageBuilder page() {
  // The pattern becomes the screen's title, which TestRouter::shown reads back. A visit to
  // "/items/7" therefore shows as "/items/:id".
  return [](const RouteState& state) {
    PlaceholderScreen::Arguments arguments{{QStringLiteral("location"), state.location.text}};
    for (const auto& [name, value] : state.pathParameters) arguments.emplace_back(name, value);
    return std::make_unique<PlaceholderScreen>(state.pattern, std::move(arguments));
  };
}

// Four shell routes and three full-screen routes with the view that displays them. The observers
// refer to log and the "/moved" builder captures this, so an instance must stay where it was
// constructed.
struct TestRouter {
  explicit TestRouter(Redirect redirect = {}, std::shared_ptr<const StateNotifier<int>> refresh = {},
                      const QString& initialLocation = "/home") {
    RouterConfig config;
    config.shell = ShellRoute{[](Router&, const QString& path, QWidget* pageArea) {
                                return std::make_unique<RecordingShell>(path, pageArea);
                              },
                              {{"/home", page()}, {"/list", page()}, {"/items/:id", page(), "item"}, {"/moved", moved()}},
                              {std::make_shared<RecordingObserver>("shell", log)}};
    // The return type is spelled out because the body only throws. Left to deduction it would be
    // void, which does not fit a page builder.
    config.routes = {{"/detail", page()}, {"/about", page()}, {"/broken", [](const RouteState&) -> std::unique_ptr<QWidget> {
                        throw std::runtime_error("no such thing");
                      }}};
    config.initialLocation = initialLocation;
    config.redirect = std::move(redirect);
    config.refreshListenable = std::move(refresh);
    config.observers = {std::make_shared<RecordingObserver>("root", log)};
    router = std::make_shared<Router>(std::move(config));
    // The router member has to be set before the view exists: with "/moved" as the start page, the
    // view's first build already calls router->go.
    view = std::make_unique<RouterView>(router);
  }

  // The pattern of the route whose page is shown, or "error: <message>".
  QString shown() const {
    // The error page is tested first because it is no PlaceholderScreen. A null page passes
    // through both casts as null and ends as "nothing".
    QWidget* current = view->currentPage();
    if (auto* error = qobject_cast<RouterErrorPage*>(current)) return "error: " + error->message();
    auto* screen = qobject_cast<PlaceholderScreen*>(current);
    return screen ? screen->title() : QStringLiteral("nothing");
  }
  // RecordingShell has no Q_OBJECT macro, so qobject_cast cannot be used on it. The result is null
  // when the view has no frame or another kind of frame.
  RecordingShell* shell() const { return dynamic_cast<RecordingShell*>(view->shellFrame()); }
  // The search goes through all descendants, so hidden pages and pages still waiting to be deleted
  // count too. Call settle before relying on the number.
  int pagesInView() const { return static_cast<int>(view->findChildren<PlaceholderScreen*>().size()); }

  // "/moved" finds, while it is being built, that the user belongs on "/list".
  PageBuilder moved() {
    return [this](const RouteState& state) {
      ++movedBuilds;
      // The request arrives while the view is still waiting for this builder to return, and a page
      // is returned all the same. The view has to cope with both.
      router->go("/list");
      return page()(state);
    };
  }

  // Shows whether the nested go made the view build "/moved" a second time.
  int movedBuilds = 0;
  // Asks whether the frame would be visible if the view were. The tests never show the view
  // itself, so plain isVisible would be false for covered and uncovered frames alike.
  bool shellCovered() const { return view->shellFrame() && !view->shellFrame()->isVisibleTo(view.get()); }

  // Declared before router and view, and so destroyed after them, because the observers they keep
  // alive write into it.
  QStringList log;
  std::shared_ptr<Router> router;
  std::unique_ptr<RouterView> view;
};

struct ParseCase {
  const char* text;
  const char* path;
  // The decoded path alone is ambiguous: "/items/a%2Fb" has the path "/items/a/b" but only two
  // segments, "items" and "a/b". This is why both are compared.
  QStringList segments;
  QueryParameters query;
};

// GoogleTest finds this overload through the namespace of ParseCase and names the case by its text
// instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.text; }

class RouteLocationParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RouteLocationParsing, SplitsPathSegmentsAndQuery) {
  const ParseCase& c = GetParam();
  std::optional<RouteLocation> location = RouteLocation::parse(c.text);
  // An assertion rather than an expectation, since the lines below dereference the optional.
  ASSERT_TRUE(location);
  EXPECT_EQ(location->path, c.path);
  EXPECT_EQ(location->segments, c.segments);
  EXPECT_EQ(location->query, c.query);
}

// In a query a plus reads as a space and "%2B" as a plus, so "sum=1%2B1" yields "1+1". A name
// without "=" has an empty value, a repeated name is listed again, and a trailing slash adds an
// empty last segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteLocationParsing,
    ::testing::Values(ParseCase{"/stock?filter=low", "/stock", {"stock"}, {{"filter", "low"}}},
                      ParseCase{"/suppliers/7", "/suppliers/7", {"suppliers", "7"}, {}},
                      // An encoded slash stays inside its segment.
                      ParseCase{"/items/a%2Fb", "/items/a/b", {"items", "a/b"}, {}},
                      ParseCase{"/st%6Fck", "/stock", {"stock"}, {}},
                      ParseCase{"/r?from=%2Fa+b&x&from=2", "/r", {"r"}, {{"from", "/a b"}, {"x", ""}, {"from", "2"}}},
                      ParseCase{"/r?sum=1%2B1", "/r", {"r"}, {{"sum", "1+1"}}},
                      ParseCase{"/billing/", "/billing/", {"billing", ""}, {}}));

TEST(RouteLocation, RefusesWhatIsNoPathOfThisApp) {
  // Refused are empty text, text that does not begin with a slash, and a leading double slash,
  // which in a URL introduces a host.
  for (const char* text : {"", "stock", "//host/stock", "http://host/stock", "?x=1"}) {
    EXPECT_FALSE(RouteLocation::parse(text)) << text;
  }
}

TEST(RouteLocation, BuiltLocationsRoundTrip) {
  EXPECT_EQ(locationWithQuery("/restricted", {{"from", "/stock"}}), "/restricted?from=%2Fstock");
  EXPECT_EQ(locationWithQuery("/settings", {}), "/settings");
  // The value holds the characters that separate parameters. If they were not encoded, "c" would
  // come back as a parameter of its own, which the check for nullopt rules out.
  const QString built = locationWithQuery("/r", {{"from", "/a b&c=d+e"}});
  EXPECT_EQ(RouteLocation::parse(built)->queryParameter("from"), "/a b&c=d+e");
  EXPECT_EQ(RouteLocation::parse(built)->queryParameter("c"), std::nullopt);

  // The slash within the id is encoded and so does not split the segment: three segments go in and
  // three come out.
  const QString item = locationFromPattern("/items/:id/:part", {{"id", "a/b c"}, {"part", "x"}});
  EXPECT_EQ(item, "/items/a%2Fb%20c/x");
  EXPECT_EQ(RouteLocation::parse(item)->segments, (QStringList{"items", "a/b c", "x"}));
  EXPECT_EQ(locationFromPattern("/items/:id", {}), "/items/");  // matches no route
}

struct MatchCase {
  const char* location;
  const char* shown;
  // Empty means the id is not checked, as for error pages and routes without parameters.
  const char* id;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.location; }

class RouteMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RouteMatching, FirstMatchingRouteOrTheErrorPage) {
  TestRouter test;
  test.router->go(GetParam().location);
  EXPECT_EQ(test.shown(), GetParam().shown);
  if (*GetParam().id) {
    EXPECT_EQ(test.router->current().state.pathParameter("id"), GetParam().id);
  }
}

// A match needs the same number of segments, the same case and a non-empty parameter, so "/items/"
// and "/home/" both miss. "home" does not even parse, yet it too ends on an error page that quotes
// the text as given.
INSTANTIATE_TEST_SUITE_P(Cases, RouteMatching,
                         ::testing::Values(MatchCase{"/items/7", "/items/:id", "7"},
                                           MatchCase{"/items/a%2Fb?x=1", "/items/:id", "a/b"},
                                           MatchCase{"/detail?x=1", "/detail", ""},
                                           MatchCase{"/items/", "error: There is no page at /items/.", ""},
                                           MatchCase{"/items/7/more", "error: There is no page at /items/7/more.", ""},
                                           MatchCase{"/HOME", "error: There is no page at /HOME.", ""},
                                           MatchCase{"/home/", "error: There is no page at /home/.", ""},
                                           MatchCase{"/", "error: There is no page at /.", ""},
                                           MatchCase{"home", "error: There is no page at home.", ""}));

TEST(Router, StartsOnTheInitialLocationInsideTheShell) {
  TestRouter test;
  EXPECT_EQ(test.router->location(), "/home");
  EXPECT_EQ(test.shown(), "/home");
  ASSERT_TRUE(test.shell());
  EXPECT_EQ(test.shell()->paths, QStringList{"/home"});
  EXPECT_FALSE(test.router->canPop());
  EXPECT_FALSE(test.router->pop());
  // The shell is itself the bottom entry of the root stack, nameless, and is reported before its
  // first page. The refused pop leaves no entry.
  EXPECT_EQ(test.log, (QStringList{"root push () -", "shell push /home -"}));
}

TEST(Router, FullScreenPageCoversTheShellAndPopReturnsToTheSamePage) {
  TestRouter test;
  // The bare pointers are kept only to compare identity after the pops.
  QWidget* home = test.view->currentPage();
  RecordingShell* shell = test.shell();

  test.router->push("/detail?x=1");
  EXPECT_EQ(test.shown(), "/detail");
  EXPECT_TRUE(test.shellCovered());
  test.router->push("/about");
  EXPECT_EQ(test.shown(), "/about");

  EXPECT_TRUE(test.router->pop());
  EXPECT_EQ(test.router->location(), "/detail?x=1");
  EXPECT_TRUE(test.router->pop());
  settle();
  EXPECT_EQ(test.view->currentPage(), home);  // kept, not built again
  EXPECT_EQ(test.shell(), shell);
  EXPECT_FALSE(test.shellCovered());
  // Covering and uncovering the shell does not count as a change of its location.
  EXPECT_EQ(test.shell()->paths, QStringList{"/home"});
  // The first two entries come from the start-up and are skipped.
  EXPECT_EQ(test.log.mid(2), (QStringList{"root push /detail ()", "root push /about /detail",
                                          "root pop /about /detail", "root pop /detail ()"}));
}

TEST(Router, GoReplacesButKeepsTheShellPageBelowAFullScreenPage) {
  TestRouter test;
  test.router->go("/list");
  test.router->push("/detail");
  // With a full-screen page on top, go to another full-screen page swaps only that top entry. The
  // shell page "/list" stays below for the pop.
  test.router->go("/about");
  EXPECT_EQ(test.router->fullScreenPages().size(), 1u);
  EXPECT_EQ(test.shown(), "/about");

  EXPECT_TRUE(test.router->pop());
  EXPECT_EQ(test.shown(), "/list");
  EXPECT_FALSE(test.router->canPop());

  test.router->push("/detail");
  test.router->go("/items/3");  // a shell page closes what covers the shell
  EXPECT_TRUE(test.router->fullScreenPages().empty());
  EXPECT_EQ(test.shown(), "/items/:id");
  EXPECT_EQ(test.shell()->paths, (QStringList{"/home", "/list", "/items/3"}));
  // The order matters: the covering "/detail" is popped before the shell replaces its own page.
  EXPECT_EQ(test.log.mid(2), (QStringList{"shell replace /list /home", "root push /detail ()",
                                          "root replace /about /detail", "root pop /about ()",
                                          "root push /detail ()", "root pop /detail ()",
                                          "shell replace item /list"}));
}

TEST(Router, PushInsideTheShellStacksShellPages) {
  TestRouter test;
  test.router->push("/list");
  test.router->push("/items/9");
  EXPECT_EQ(test.router->shellPages().size(), 3u);
  EXPECT_TRUE(test.router->pop());
  EXPECT_EQ(test.shown(), "/list");
  test.router->push("/detail");
  test.router->push("/home");  // back into the shell: the covering page closes
  EXPECT_TRUE(test.router->fullScreenPages().empty());
  // "/home" and "/list" were left after the first pop, and the pushed "/home" is a third entry
  // rather than a return to the first.
  EXPECT_EQ(test.router->shellPages().size(), 3u);
  EXPECT_TRUE(test.router->pop());
  EXPECT_TRUE(test.router->pop());
  EXPECT_EQ(test.shown(), "/home");
  // Each change of the top shell page is reported, pops included. The visit to "/detail" adds
  // nothing.
  EXPECT_EQ(test.shell()->paths, (QStringList{"/home", "/list", "/items/9", "/list", "/home", "/list", "/home"}));
}

TEST(Router, RedirectsChainUpToFiveTimes) {
  // "/hop/N" sends on to "/hop/N-1"; "/hop/0" to "/detail".
  TestRouter test([](const RouteLocation& location, const Route*) -> std::optional<QString> {
    if (location.segments.size() != 2 || location.segments[0] != "hop") return std::nullopt;
    const int left = location.segments[1].toInt();
    return left == 0 ? QStringLiteral("/detail") : QStringLiteral("/hop/%1").arg(left - 1);
  });
  // The chain runs 4, 3, 2, 1, 0 and then "/detail", which is exactly the number allowed.
  test.router->go("/hop/4");  // five redirects
  EXPECT_EQ(test.router->location(), "/detail");
  EXPECT_EQ(test.shown(), "/detail");

  // One hop more fails even though the chain would end on a real page. The message lists all seven
  // locations, from the one asked for to the target of the sixth redirect.
  test.router->go("/hop/5");  // six
  EXPECT_EQ(test.shown(),
            "error: Too many redirects: /hop/5 → /hop/4 → /hop/3 → /hop/2 → /hop/1 → /hop/0 → /detail.");
}

TEST(Router, RedirectLoopEndsOnTheErrorPage) {
  TestRouter test([](const RouteLocation& location, const Route*) -> std::optional<QString> {
    if (location.path == "/a") return QStringLiteral("/b");
    // The added query changes the text but not the path, so "/a?again=1" is redirected again and
    // the loop never settles on one location.
    if (location.path == "/b") return QStringLiteral("/a?again=1");
    if (location.path == "/self") return location.text;  // staying put is no redirect
    if (location.path == "/old") return QStringLiteral("/list?from=old");
    return std::nullopt;
  });
  test.router->push("/a");
  EXPECT_EQ(test.shown(), "error: Too many redirects: /a → /b → /a?again=1 → /b → /a?again=1 → /b → /a?again=1.");
  // The error page takes a place on the root stack like any pushed page. Both it and the shell
  // below are nameless.
  EXPECT_EQ(test.log.last(), "root push () ()");

  test.router->go("/old");  // no route of its own
  EXPECT_EQ(test.router->location(), "/list?from=old");
  test.router->go("/self");
  EXPECT_EQ(test.shown(), "error: There is no page at /self.");
}

TEST(Router, ErrorPageGoesBackOrHome) {
  TestRouter test;
  test.router->go("/list");
  test.router->push("/nowhere");
  EXPECT_TRUE(test.shellCovered());
  auto* back = test.view->currentPage()->findChild<QPushButton*>();
  ASSERT_TRUE(back);
  back->click();
  settle();
  EXPECT_EQ(test.shown(), "/list");

  // A router without a shell whose start location has no route, so an error page is the bottom
  // entry and there is nothing to go back to.
  RouterConfig alone;
  alone.routes = {{"/detail", page()}};
  alone.initialLocation = "/missing";
  auto router = std::make_shared<Router>(std::move(alone));
  RouterView view(router);
  router->go("/also-missing");
  ASSERT_FALSE(router->canPop());
  view.currentPage()->findChild<QPushButton*>()->click();  // nothing below: the start page
  settle();
  // The start page is an error page too, so the location is what tells that the button led there.
  EXPECT_EQ(router->location(), "/missing");
}

TEST(RouterView, PageThatFailsToBuildShowsTheErrorPage) {
  TestRouter test;
  test.router->push("/broken");
  EXPECT_EQ(test.shown(), "error: The page at /broken could not be opened.");
  // The failed page still holds its place on the stack and can be left in the usual way.
  EXPECT_TRUE(test.router->pop());
  EXPECT_EQ(test.shown(), "/home");
}

TEST(RouterView, NavigationAskedForWhileAPageIsBuiltIsAppliedOnceAfterTheBuild) {
  // Pushed while the app runs, and as the start page the view builds first.
  for (const bool startPage : {false, true}) {
    SCOPED_TRACE(startPage ? "start page" : "pushed");
    TestRouter test({}, {}, startPage ? "/moved" : "/home");
    if (!startPage) test.router->push("/moved");
    EXPECT_EQ(test.movedBuilds, 1);
    EXPECT_EQ(test.router->location(), "/list");
    EXPECT_EQ(test.shown(), "/list");
    EXPECT_EQ(test.shell()->paths.last(), "/list");
    // The nested go replaces the entry for "/moved" instead of stacking on it, so a later pop
    // cannot lead back to it.
    EXPECT_EQ(test.log.last(), "shell replace /list /moved");
    settle();
    EXPECT_EQ(test.pagesInView(), 1);  // the page that moved on went with its place on the stack
  }
}

TEST(RouterView, PageMayNavigateFromItsOwnButton) {
  TestRouter test;
  test.router->push("/detail");
  // A QPointer turns null when its widget is destroyed, which the last check relies on.
  QPointer<QWidget> detail = test.view->currentPage();
  // The button is a child of the page it leaves. Deleting the page during the click would destroy
  // the button while it is still emitting its signal, so the deletion has to wait for settle.
  auto* button = new QPushButton(detail);
  QObject::connect(button, &QPushButton::clicked, [&test] { test.router->go("/list"); });
  button->click();
  EXPECT_EQ(test.shown(), "/list");
  settle();
  EXPECT_TRUE(detail.isNull());  // gone once the click is over
}

TEST(Router, RedirectIsGivenTheRouteThatCoversTheLocation) {
  QString given;
  TestRouter test([&given](const RouteLocation&, const Route* route) -> std::optional<QString> {
    // A route can cover a location it has no page for: "/items/7/more" ends on the error page, yet
    // the redirect is handed "/items/:id" for it. A redirect can thus judge everything below a
    // route.
    given = route ? route->path : QStringLiteral("none");
    return std::nullopt;
  });
  const std::pair<const char*, const char*> cases[] = {
      {"/items/7?x=1", "/items/:id"}, {"/detail", "/detail"},    {"/detail/x/y", "/detail"},
      {"/list/", "/list"},            {"/items/7/more", "/items/:id"}, {"/items/", "none"},
      {"/HOME", "none"},              {"/", "none"},
  };
  for (const auto& [location, route] : cases) {
    test.router->go(location);
    EXPECT_EQ(given, route) << location;
  }
}

TEST(Router, RefreshRunsTheRedirectForEveryPageOnTheStacks) {
  bool locked = false;
  // The number carries no meaning; its change is the signal to run the redirect again.
  auto counter = std::make_shared<StateController<int>>(0);
  TestRouter test(
      [&locked](const RouteLocation& location, const Route*) -> std::optional<QString> {
        // Without the exception for "/home", the target "/home?from=%2Flist" would be redirected
        // in turn and its "from" would become "/home".
        if (!locked || location.path == "/home") return std::nullopt;
        if (location.path == "/about") return std::nullopt;
        return locationWithQuery("/home", {{"from", location.path}});
      },
      counter);
  test.router->push("/list");
  test.router->push("/detail");
  test.router->push("/about");
  test.log.clear();

  locked = true;
  counter->update([](int n) { return n + 1; });
  // The page on top may stay; those below give way to where they are sent.
  EXPECT_EQ(test.router->location(), "/about");
  ASSERT_EQ(test.router->shellPages().size(), 2u);
  EXPECT_EQ(test.router->shellPages()[1].state.location.text, "/home?from=%2Flist");
  EXPECT_EQ(test.router->fullScreenPages().size(), 1u);  // "/detail" cannot move into the shell: it closed
  // "/detail" closes beneath the top page without a pop being logged.
  EXPECT_EQ(test.log, QStringList{"shell replace /home /list"});

  test.router->pop();
  EXPECT_EQ(test.router->location(), "/home?from=%2Flist");
  // The redirect applies to new pushes as well. It passes on only the path, so "?x=1" is dropped.
  test.router->push("/list?x=1");
  EXPECT_EQ(test.router->location(), "/home?from=%2Flist");

  // Unlocked for a moment, or this go would itself be redirected and "/items/4" would never reach
  // the stack.
  locked = false;
  test.router->go("/items/4");
  locked = true;
  test.log.clear();
  counter->update([](int n) { return n + 1; });
  EXPECT_EQ(test.router->location(), "/home?from=%2Fitems%2F4");
  EXPECT_EQ(test.log, QStringList{"shell replace /home item"});
  // The shell is given the path without the query that location still carries.
  EXPECT_EQ(test.shell()->paths.last(), "/home");
}

}  // namespace
}  // namespace morvado
