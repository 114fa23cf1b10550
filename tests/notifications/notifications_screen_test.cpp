// The notification centre and the dashboard's bell, clicked on the real
// widgets over a real database file.
#include "app/app_router.h"
#include "core/router/router_view.h"
#include "core/utils/clock.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/notifications/presentation/notification_age.h"
#include "features/notifications/presentation/notification_bell.h"
#include "features/notifications/presentation/notification_tile.h"
#include "features/notifications/presentation/notifications_screen.h"
#include "features/staff/data/staff_access.h"
#include "notifications/notifications_fixture.h"
#include "support/clipped_texts.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace morvado::testing {
namespace {

// Puts the centre or the bell in a plain host window, sends it mouse events and menu triggers, and
// compares what the widgets show with what the database holds. Notices are written through the
// fixture, and tests wait until the widgets have caught up before they look closer. The centre's
// navigation callbacks are replaced by two lists, so a tap can be checked without a router; the
// last test uses the real router to go from the dashboard to the centre and back. Several tests
// also check that no text is cut off at the size used.
void expectAllTextsFit(const QWidget* root) {
  const std::vector<ClippedText> clipped = clippedTexts(root);
  EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
}

class NotificationsScreenTest : public ::testing::Test {
 protected:
  // A fixed size gives the text-fit checks and the swipe distances, which are fractions of a
  // tile's width, the same ground in each test.
  NotificationsScreenTest() { host.resize(1000, 700); }
  // The screen is deleted while every member it refers to still exists, including the lists its
  // callbacks write to; left to the host, it would outlive those lists. The events handled
  // afterwards run before the container goes. A test that never showed the screen deletes a null
  // pointer, which does nothing.
  ~NotificationsScreenTest() override {
    delete screen;
    QApplication::processEvents();
  }

  NotificationsScreen* show() {
    // A go lands in one list and a push in the other, so a test can tell replacing the centre from
    // opening a page over it.
    screen = new NotificationsScreen(*app.container,
                                     {.go = [this](const QString& to) { went << to; },
                                      .push = [this](const QString& to) { pushed << to; }},
                                     &host);
    // The host has no layout, so the screen does not take its size by itself.
    screen->resize(host.size());
    host.show();
    return screen;
  }
  // Gives the first tile with this title, or null if none is shown. Tests that change the list
  // call it again afterwards instead of holding on to an earlier pointer.
  NotificationTile* tile(const QString& title) const {
    for (NotificationTile* shown : screen->tiles()) {
      if (shown->title()->text() == title) return shown;
    }
    return nullptr;
  }
  QStringList tileTitles() const {
    QStringList titles;
    for (NotificationTile* shown : screen->tiles()) titles << shown->title()->text();
    return titles;
  }
  // Looks in the database, not on the screen, so an empty result means the row is deleted and not
  // merely filtered out.
  std::optional<AppNotification> stored(const QString& title) const {
    for (const AppNotification& notice : app.stored()) {
      if (notice.title == title) return notice;
    }
    return std::nullopt;
  }
  // A tap on the tile's text, away from its buttons.
  static void tap(NotificationTile* tile) {
    // The click is addressed to the tile, so a point just inside the title label has to be
    // converted to the tile's coordinates.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->title()->mapTo(tile, QPoint(4, 4)));
  }
  // A negative distance swipes left, a positive one right. The pointer moves in four steps, for
  // 200 pixels at 50, 100, 150 and 200; multiplying before dividing makes the last step land
  // exactly on the full distance.
  static void swipe(NotificationTile* tile, int by) {
    const QPoint from(tile->width() / 2, tile->height() / 2);
    QTest::mousePress(tile, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(tile, from + QPoint(by * step / 4, 0));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, from + QPoint(by, 0));
  }

  NotificationsFixture app;
  // Declared after the fixture, so the window is gone before the container its widgets read from.
  QWidget host;
  NotificationsScreen* screen = nullptr;
  QStringList went;
  QStringList pushed;
};

TEST_F(NotificationsScreenTest, ListsEachNoticeWithItsBadgeTitleBodyAgeAndUnreadDot) {
  // The ages sit close to their limits: 59 seconds is still under a minute, and 61 minutes is cut
  // down to one hour. The tags in the second title must appear as typed.
  app.addNotice({.title = "Update available: v2.4.0", .kind = NotificationKind::update,
                 .body = "You have v2.3.1. Open Settings to update.", .secondsAgo = 59, .read = true});
  app.addNotice({.title = "<b>Low</b> stock: Tea & <i>Rusk</i>", .kind = NotificationKind::lowStock,
                 .body = "3 nos left (alert at 10)", .secondsAgo = 61 * 60});
  app.addNotice({.title = "KOT not printed", .secondsAgo = 6 * 86400});
  app.addNotice({.title = "Out of stock: Milk", .kind = NotificationKind::outOfStock, .secondsAgo = 8 * 86400});
  // A time ahead of the clock sorts first and is shown as just now, not as a negative age.
  app.addNotice({.title = "From the future", .secondsAgo = -3600});
  show();
  ASSERT_EVENTUALLY_EQ(screen->tiles().size(), 5u);

  EXPECT_EQ(tileTitles(), (QStringList{"From the future", "Update available: v2.4.0", "<b>Low</b> stock: Tea & <i>Rusk</i>",
                                       "KOT not printed", "Out of stock: Milk"}));
  // Without a body the subtitle is the age alone, with no separator before it. Dates are day
  // first, so 7/12/2026 for a notice eight days old puts the fake clock on 15 December 2026.
  const struct {
    const char* title;
    const char* subtitle;
    bool unread;
  } cases[] = {
      {"Update available: v2.4.0", "You have v2.3.1. Open Settings to update. · Just now", false},
      {"<b>Low</b> stock: Tea & <i>Rusk</i>", "3 nos left (alert at 10) · 1h ago", true},
      {"KOT not printed", "6d ago", true},
      {"Out of stock: Milk", "7/12/2026", true},
      {"From the future", "Just now", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    NotificationTile* shown = tile(test.title);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->subtitle()->text(), test.subtitle);
    EXPECT_EQ(shown->title()->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->title()->font().bold(), test.unread);
    // Asks whether the dot would show if its tile did, so the answer does not depend on the window
    // being on screen.
    EXPECT_EQ(shown->unreadDot()->isVisibleTo(shown), test.unread);
    EXPECT_EQ(shown->dismissButton()->toolTip(), QStringLiteral("Dismiss"));
  }
  expectAllTextsFit(screen);
}

TEST(NotificationAge, WholeUnitsCutDownThenTheDate) {
  const QDateTime now(QDate(2025, 3, 13), QTime(9, 30));
  // Each unit is tested on both sides of its limit: 3599 seconds is 59 whole minutes, and 86399 is
  // 23 whole hours. From seven days on the date takes over, so 7 * 86400 seconds before 13 March
  // gives 6/3/2025.
  const struct {
    qint64 secondsAgo;
    const char* age;
  } cases[] = {{0, "Just now"},        {59, "Just now"},       {60, "1m ago"},  {3599, "59m ago"},
               {61 * 60, "1h ago"},    {86399, "23h ago"},     {86400, "1d ago"}, {6 * 86400, "6d ago"},
               {7 * 86400, "6/3/2025"}, {8 * 86400, "5/3/2025"}, {-90, "Just now"}};
  for (const auto& test : cases) {
    EXPECT_EQ(notificationAge(now, now.addSecs(-test.secondsAgo)), QString::fromLatin1(test.age)) << test.secondsAgo;
  }
}

TEST_F(NotificationsScreenTest, MarkAllReadDismissAndClearReadChangeOnlyWhatTheySay) {
  app.addNotice({.title = "Read one", .secondsAgo = 30, .read = true});
  app.addNotice({.title = "Unread one", .secondsAgo = 20});
  app.addNotice({.title = "Unread two", .secondsAgo = 10});
  show();
  ASSERT_EVENTUALLY_EQ(screen->tiles().size(), 3u);
  EXPECT_TRUE(screen->markAllReadButton()->isEnabled());

  // Clearing runs while one notice is read and two are not, so the two left over show that it
  // spares unread ones.
  screen->clearReadEntry()->trigger();
  ASSERT_EVENTUALLY_EQ(tileTitles(), (QStringList{"Unread two", "Unread one"}));
  EXPECT_FALSE(stored("Read one"));

  // Dismissing deletes the row even though it was never read.
  QTest::mouseClick(tile("Unread two")->dismissButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(tileTitles(), QStringList{"Unread one"});
  EXPECT_FALSE(stored("Unread two"));

  QTest::mouseClick(screen->markAllReadButton(), Qt::LeftButton);
  // The button switches off once nothing unread is left, which makes it the signal that the write
  // has come back to the screen.
  ASSERT_EVENTUALLY(!screen->markAllReadButton()->isEnabled());
  // The fake clock is not moved in this test, so the read time can be compared exactly.
  EXPECT_EQ(stored("Unread one")->readAt, app.clock->now());
  EXPECT_FALSE(tile("Unread one")->unreadDot()->isVisibleTo(tile("Unread one")));

  // Removing the last notice brings up the empty state in place of the list.
  QTest::mouseClick(tile("Unread one")->dismissButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(screen->shown(), NotificationsScreen::Shown::empty);
  EXPECT_EQ(screen->statusText(), QStringLiteral("You're all caught up"));
  expectAllTextsFit(screen);
}

TEST_F(NotificationsScreenTest, TappingANoticeMarksItReadAndOpensItsRouteForTheMember) {
  // The stock route depends on the member: a manager has it pushed over the centre, a cashier is
  // sent to the items instead. The settings route replaces the centre, and a notice without a
  // route leads nowhere but is still marked read.
  const struct {
    const char* name;
    bool canManage;
    std::optional<QString> route;
    QStringList pushed;
    QStringList went;
  } cases[] = {
      {"a manager gets the stock screen over the centre", true, "/stock?filter=low", {"/stock?filter=low"}, {}},
      {"a cashier gets the items", false, "/stock?filter=low", {}, {"/items"}},
      {"another route replaces the centre", false, "/settings", {}, {"/settings"}},
      {"no route stays", true, std::nullopt, {}, {}},
  };
  show();
  // One screen serves all the cases while the role changes under it, so the role in force at the
  // tap must count. Notices pile up from case to case, and the case name as title keeps the lookup
  // unambiguous.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    pushed.clear();
    went.clear();
    app.container->notifier(canManageProvider)->set(test.canManage);
    const QString title = QString::fromLatin1(test.name);
    app.addNotice({.title = title, .kind = NotificationKind::lowStock, .route = test.route});
    ASSERT_EVENTUALLY(tile(title) != nullptr);
    tap(tile(title));
    // The navigation is expected at once, while the read mark goes through the database and has to
    // be waited for.
    EXPECT_EQ(pushed, test.pushed);
    EXPECT_EQ(went, test.went);
    ASSERT_EVENTUALLY(stored(title)->readAt.has_value());
    ASSERT_EVENTUALLY(!tile(title)->title()->font().bold());
  }
}

TEST_F(NotificationsScreenTest, SwipingATileFarEnoughDismissesItAShortSwipeNeither) {
  app.addNotice({.title = "Swiped", .secondsAgo = 10});
  app.addNotice({.title = "Kept"});
  show();
  ASSERT_EVENTUALLY_EQ(screen->tiles().size(), 2u);

  // A fifth of the width to the right leaves the tile in place; half the width to the left removes
  // it. The signs differ, so both directions are exercised.
  swipe(tile("Kept"), tile("Kept")->width() / 5);
  swipe(tile("Swiped"), -tile("Swiped")->width() / 2);
  ASSERT_EVENTUALLY_EQ(tileTitles(), QStringList{"Kept"});
  EXPECT_FALSE(stored("Kept")->readAt) << "a swipe is no tap";
  EXPECT_TRUE(pushed.isEmpty() && went.isEmpty());
}

TEST_F(NotificationsScreenTest, TheMenuSwitchesStockAlertsAndPopUps) {
  app.addNotice({.title = "Low stock: Tea", .kind = NotificationKind::lowStock, .secondsAgo = 10});
  app.addNotice({.title = "Update available: v2.4.0", .kind = NotificationKind::update});
  show();
  ASSERT_EVENTUALLY_EQ(screen->tiles().size(), 2u);
  EXPECT_EQ(screen->settingsButton()->toolTip(), QStringLiteral("Notification settings"));
  QStringList entries;
  // Separators are written as a dash, so the comparison also fixes where the menu is divided.
  for (QAction* entry : screen->settingsButton()->menu()->actions()) entries << (entry->isSeparator() ? QStringLiteral("—") : entry->text());
  EXPECT_EQ(entries, (QStringList{"Low stock alerts", "Pop-up when a new alert arrives", "—", "Clear read notifications"}));
  EXPECT_TRUE(screen->stockAlertsEntry()->isChecked());
  EXPECT_TRUE(screen->popupsEntry()->isChecked());

  // Triggering a checkable entry flips it, as a click would. The stock notice leaves the list, but
  // its row stays.
  screen->stockAlertsEntry()->trigger();
  ASSERT_EVENTUALLY_EQ(tileTitles(), QStringList{"Update available: v2.4.0"});
  EXPECT_FALSE(screen->stockAlertsEntry()->isChecked());
  screen->popupsEntry()->trigger();
  EXPECT_FALSE(screen->popupsEntry()->isChecked());
  // The menu entries and the stored preferences must agree, so the provider is read as well as the
  // check marks.
  EXPECT_EQ(app.container->read(notificationPrefsProvider), (NotificationPrefs{.stockAlerts = false, .popups = false}));

  // The hidden notice comes back without being raised again.
  screen->stockAlertsEntry()->trigger();
  ASSERT_EVENTUALLY_EQ(screen->tiles().size(), 2u);
}

TEST_F(NotificationsScreenTest, OpeningTheCentreRemovesTheNoticeOfAnItemDeletedBehindItsBack) {
  // No item is added here, so the key stock:404 has none behind it, and showing the centre is
  // enough to remove the notice. The other notice has no key and stays.
  app.addNotice({.title = "Low stock: Gone", .kind = NotificationKind::lowStock, .dedupeKey = "stock:404"});
  app.addNotice({.title = "KOT not printed"});
  show();
  ASSERT_EVENTUALLY_EQ(tileTitles(), QStringList{"KOT not printed"});
}

TEST_F(NotificationsScreenTest, AListThatCannotBeReadSaysWhy) {
  // Dropped before the screen exists, so its first load fails. The database's message names the
  // missing table, which is why the status text is searched for that name.
  await(app.db()->customStatement(QStringLiteral("DROP TABLE app_notifications")));
  show();
  ASSERT_EVENTUALLY_EQ(screen->shown(), NotificationsScreen::Shown::error);
  EXPECT_TRUE(screen->statusText().startsWith(QStringLiteral("Could not load notifications: "))) << screen->statusText().toStdString();
  EXPECT_TRUE(screen->statusText().contains(QStringLiteral("app_notifications"))) << screen->statusText().toStdString();
  EXPECT_FALSE(screen->markAllReadButton()->isEnabled());
}

class NotificationBellTest : public ::testing::Test {
 protected:
  NotificationsFixture app;
};

TEST_F(NotificationBellTest, TheBadgeCountsUnreadNoticesUpTo99) {
  QWidget host;
  int opened = 0;
  auto* bell = new NotificationBell(*app.container, [&opened] { ++opened; }, &host);
  host.show();
  // The badge stops at 99 and then reads 99+, while the tooltip goes on giving the full number. At
  // nought there is no badge, and its text is not checked.
  const struct {
    int unread;
    bool badge;
    const char* text;
    const char* tooltip;
    const char* icon;
  } cases[] = {{0, false, "", "Notifications", "notifications_none"},
               {3, true, "3", "3 unread notifications", "notifications_active"},
               {99, true, "99", "99 unread notifications", "notifications_active"},
               {150, true, "99+", "150 unread notifications", "notifications_active"}};
  int added = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.unread);
    // The figures are running totals on one database, so each round adds the difference: 0, 3, 96
    // and then 51. The first round has nothing to add and skips the batch.
    std::vector<NewNotice> more(static_cast<std::size_t>(test.unread - added), NewNotice{});
    if (!more.empty()) app.addNotices(more);
    // Each round also adds a read notice, which must not change the count. The last round ends
    // with 154 rows, well within the 300 the feed lists.
    app.addNotice({.title = "Read", .read = true});
    added = test.unread;
    ASSERT_EVENTUALLY_EQ(bell->toolTip(), QString::fromLatin1(test.tooltip));
    EXPECT_EQ(bell->badge()->isVisible(), test.badge);
    if (test.badge) EXPECT_EQ(bell->badge()->text(), QString::fromLatin1(test.text));
    EXPECT_EQ(bell->iconName(), QString::fromLatin1(test.icon));
    expectAllTextsFit(bell);
  }
  QTest::mouseClick(bell, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

TEST_F(NotificationBellTest, TheDashboardsBellOpensTheCentreAndMarkingReadEmptiesItsBadge) {
  app.addNotice({.title = "Low stock: Tea", .kind = NotificationKind::lowStock, .route = "/stock?filter=low"});
  Subscription keep = app.container->listen(goRouterProvider, [](const auto&) {});
  std::shared_ptr<Router> router = app.container->read(goRouterProvider);
  RouterView view(router);
  view.resize(1200, 800);
  view.show();
  // Searches the current page on each call, because navigation changes which page that is. It
  // gives null while there is no page or the page has no bell.
  const auto bell = [&view] { return view.currentPage() ? view.currentPage()->findChild<NotificationBell*>() : nullptr; };
  ASSERT_EVENTUALLY(bell() != nullptr && bell()->badge()->isVisible());
  EXPECT_EQ(bell()->badge()->text(), QStringLiteral("1"));

  QTest::mouseClick(bell(), Qt::LeftButton);
  EXPECT_EQ(router->location(), QStringLiteral("/notifications"));
  NotificationsScreen* centre = nullptr;
  // findChild looks below a widget and not at the widget itself, so the second half covers a page
  // that is the centre.
  ASSERT_EVENTUALLY((centre = view.currentPage()->findChild<NotificationsScreen*>()) != nullptr ||
                    (centre = qobject_cast<NotificationsScreen*>(view.currentPage())) != nullptr);
  ASSERT_EVENTUALLY_EQ(centre->tiles().size(), 1u);
  QTest::mouseClick(centre->markAllReadButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!centre->markAllReadButton()->isEnabled());

  // Going back works only because the bell opened the centre on top of the dashboard.
  EXPECT_TRUE(router->pop());
  // The bell is looked up afresh after the return, and its badge must go without another click or
  // reload.
  ASSERT_EVENTUALLY(bell() != nullptr && !bell()->badge()->isVisible());
  EXPECT_EQ(bell()->toolTip(), QStringLiteral("Notifications"));
}

}  // namespace
}  // namespace morvado::testing
