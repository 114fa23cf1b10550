// The feed the centre, the bell and the banner show, its two preferences and
// the update notice, over a real database file.
#include "features/notifications/data/app_notifier.h"
#include "features/notifications/data/notification_feed.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/notifications/data/update_notification.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "notifications/notifications_fixture.h"
#include "support/wait_until.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Runs the feed provider, the unread count, the preferences and the update notice against a
// fixture whose database and preferences file are real. Notices go in as table rows or through the
// app's own calls, and come back through the provider, which the fixture class watches from its
// constructor on. Changes to the list arrive some time after the write, so tests wait for the
// titles first and then read the count derived from them. Reading the rows directly shows whether
// a notice is gone or just hidden.
class NotificationFeedTest : public ::testing::Test {
 protected:
  NotificationFeedTest() { keep = app.container->listen(notificationsProvider, [](const auto&) {}); }

  int unread() const { return app.container->read(unreadNotificationCountProvider); }
  QJsonObject storedPreferences() const {
    QFile file(app.folder.preferencesFile());
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  NotificationsFixture app;
  // Declared after the fixture, so it is destroyed first and the subscription ends while the
  // container still exists.
  Subscription keep;
};

TEST_F(NotificationFeedTest, ListsNewestFirstAndKeepsANoticeUpdatedInPlaceWhereItWas) {
  app.addNotice({.title = "Older", .secondsAgo = 600});
  app.addNotice({.title = "Same time, added first", .secondsAgo = 60});
  // Shares its time with the row before it, so the later insert has to decide the order. Being
  // read keeps it out of the count but not out of the list.
  app.addNotice({.title = "Same time, added later", .secondsAgo = 60, .read = true});
  app.addNotice({.title = "Low stock: Tea", .kind = NotificationKind::lowStock, .body = "3 nos left (alert at 10)",
                 .dedupeKey = "stock:1"});
  ASSERT_EVENTUALLY_EQ(app.shownTitles(), (QStringList{"Low stock: Tea", "Same time, added later",
                                                      "Same time, added first", "Older"}));
  // Four notices are listed and one of them is read, which leaves 3.
  EXPECT_EQ(unread(), 3);

  // Newest is dated an hour after the tea notice. The raise then meets a row with the key stock:1
  // and changes that row, so five titles remain; a second insert would make six.
  app.clock->advance(std::chrono::hours(1));
  app.addNotice({.title = "Newest"});
  await(AppNotifier::raise(*app.db(), {.title = "Low stock: Tea", .kind = NotificationKind::lowStock,
                                       .dedupeKey = "stock:1", .body = "2 nos left (alert at 10)"}));
  ASSERT_EVENTUALLY_EQ(app.shownTitles(), (QStringList{"Newest", "Low stock: Tea", "Same time, added later",
                                                      "Same time, added first", "Older"}));
}

TEST_F(NotificationFeedTest, OnlyTheNewest300AreListedAndCounted) {
  std::vector<NewNotice> many;
  // Notice 0 is 1000 seconds old and Notice 300 is 700 seconds old, so a higher number means a
  // newer notice. With 301 rows and room for 300, Notice 0 is the one that drops out and Notice 1
  // comes last.
  for (int i = 0; i < 301; ++i) many.push_back({.title = QStringLiteral("Notice %1").arg(i), .secondsAgo = 1000 - i});
  app.addNotices(many);
  ASSERT_EVENTUALLY(app.feedLoaded() && app.shownTitles().size() == 300);
  EXPECT_EQ(app.shownTitles().front(), QStringLiteral("Notice 300"));
  EXPECT_EQ(app.shownTitles().back(), QStringLiteral("Notice 1"));
  // All 301 rows are unread, so 300 shows that the count covers the listed notices and not the
  // whole table.
  EXPECT_EQ(unread(), 300);
}

TEST_F(NotificationFeedTest, StockNoticesAreShownOnlyWhileStockAlertsAndStockManagementAreOn) {
  app.addNotice({.title = "Out of stock: Milk", .kind = NotificationKind::outOfStock, .secondsAgo = 30});
  app.addNotice({.title = "Low stock: Tea", .kind = NotificationKind::lowStock, .secondsAgo = 20});
  app.addNotice({.title = "Update available: v2.4.0", .kind = NotificationKind::update, .secondsAgo = 10});
  ASSERT_EVENTUALLY_EQ(app.shownTitles().size(), 3);
  const QStringList everything{"Update available: v2.4.0", "Low stock: Tea", "Out of stock: Milk"};
  const QStringList withoutStock{"Update available: v2.4.0"};
  // Either switch alone is enough to hide both stock kinds. The row with both on comes last, so it
  // also shows that hidden notices return.
  const struct {
    bool stockAlerts;
    bool stockManaged;
    QStringList shown;
  } cases[] = {{false, true, withoutStock}, {true, false, withoutStock}, {false, false, withoutStock},
               {true, true, everything}};
  for (const auto& test : cases) {
    SCOPED_TRACE(QStringLiteral("stock alerts %1, stock management %2").arg(int{test.stockAlerts}).arg(int{test.stockManaged}).toStdString());
    await(app.container->notifier(notificationPrefsProvider)->setStockAlerts(test.stockAlerts));
    await(app.container->notifier(shopProfileProvider)->saveChanges({.isStockEnabled = test.stockManaged}));
    // Read without waiting: once both setters have answered, the filter must already be in force.
    EXPECT_EQ(app.shownTitles(), test.shown);
    EXPECT_EQ(unread(), test.shown.size());
  }
  EXPECT_EQ(app.stored().size(), 3u) << "the filter only hides them";
}

TEST_F(NotificationFeedTest, TheCountIsNoughtWhileTheListCannotBeRead) {
  NotificationsFixture broken;
  // The table goes before anything listens, so the very first read of the list fails. The
  // fixture's destructor queries the same table and catches the error that follows.
  await(broken.db()->customStatement(QStringLiteral("DROP TABLE app_notifications")));
  Subscription listening = broken.container->listen(notificationsProvider, [](const auto&) {});
  ASSERT_EVENTUALLY(broken.container->read(notificationsProvider).hasError());
  EXPECT_EQ(broken.container->read(unreadNotificationCountProvider), 0);
}

TEST(NotificationPreferences, StartOnReadTheStoredKeysAndStoreEachChange) {
  NotificationsFixture fresh;
  // With no preferences file written, both settings start on.
  EXPECT_EQ(fresh.container->read(notificationPrefsProvider), (NotificationPrefs{.stockAlerts = true, .popups = true}));

  NotificationsFixture stored(QJsonObject{{"notif_stock_alerts", false}, {"notif_popups", "yes"}});
  // Both settings default to on, so stock alerts turning off is the sign that the stored values
  // have been applied. Only after that does the check on pop-ups say something about the stored
  // text "yes".
  ASSERT_EVENTUALLY(!stored.container->read(notificationPrefsProvider).stockAlerts);
  EXPECT_TRUE(stored.container->read(notificationPrefsProvider).popups) << "another type counts as on";

  auto prefs = stored.container->notifier(notificationPrefsProvider);
  await(prefs->setPopups(false));
  await(prefs->setStockAlerts(true));
  EXPECT_EQ(prefs->state(), (NotificationPrefs{.stockAlerts = true, .popups = false}));
  // The file is opened straight after the two awaits, so a setter's task may not finish before its
  // value is on disk.
  QFile file(stored.folder.preferencesFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(written.value("notif_popups"), QJsonValue(false));
  EXPECT_EQ(written.value("notif_stock_alerts"), QJsonValue(true));
}

TEST(NotificationPreferences, ASwitchMadeBeforeTheStoredValuesArriveIsKept) {
  TempAppFolder folder;
  {
    // The inner block closes the file, which flushes it before the container below starts to read.
    QFile file(folder.preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"notif_popups", true}, {"notif_stock_alerts", false}}).toJson());
  }
  // Built without the fixture, whose constructor waits for the preferences to load and would leave
  // no moment to switch before that.
  ProviderContainer container(folder.overrides());
  auto prefs = container.notifier(notificationPrefsProvider);
  ASSERT_FALSE(container.read(preferencesProvider)->loaded()) << "the file is read in the background";
  // The task is kept and awaited later, so the switch is made while the load is still under way.
  Task<void> storing = prefs->setPopups(false);
  ASSERT_EVENTUALLY(container.read(preferencesProvider)->loaded());
  await(std::move(storing));
  // Each value has one possible source: the default and the file both have pop-ups on, so off
  // comes from the switch, and stock alerts are off only in the file.
  ASSERT_EVENTUALLY_EQ(prefs->state(), (NotificationPrefs{.stockAlerts = false, .popups = false}));
}

TEST_F(NotificationFeedTest, TheUpdateNoticeFollowsFinishedChecksOnly) {
  // Joins title, body and route into one line per row, so a single comparison covers the texts and
  // the number of notices.
  const auto notices = [this] {
    QStringList shown;
    for (const AppNotification& notice : app.stored()) {
      shown << notice.title + QStringLiteral(" | ") + notice.body.value_or("") + QStringLiteral(" | ") +
                   notice.route.value_or("");
    }
    return shown;
  };
  const QString raised =
      QStringLiteral("Update available: v2.4.0 | You have v2.3.1. Open Settings to update. | /settings");
  const UpdateState found{.updateAvailable = true, .currentVersion = "2.3.1", .latestVersion = "2.4.0"};

  await(syncUpdateNotification(*app.db(), UpdateState{}));
  EXPECT_EQ(notices(), QStringList());
  await(syncUpdateNotification(*app.db(), found));
  EXPECT_EQ(notices(), QStringList{raised});
  // The first two states have equal versions, which without their flag or error would resolve the
  // notice. The cases share the one row raised above, so each also relies on the earlier ones
  // having left it alone.
  const struct {
    const char* name;
    UpdateState state;
  } leftAlone[] = {
      {"a check running", {.currentVersion = "2.3.1", .latestVersion = "2.3.1", .isChecking = true}},
      {"a failed check", {.currentVersion = "2.3.1", .latestVersion = "2.3.1", .error = QStringLiteral("offline")}},
      {"no check finished", {}},
      {"the update put off", {.updateAvailable = true, .currentVersion = "2.3.1", .latestVersion = "2.4.0", .dismissed = true}},
  };
  for (const auto& test : leftAlone) {
    SCOPED_TRACE(test.name);
    await(syncUpdateNotification(*app.db(), test.state));
    EXPECT_EQ(notices(), QStringList{raised});
  }
  // The same shape as the running and failed checks, equal versions, but with neither flag nor
  // error, so it counts as finished.
  await(syncUpdateNotification(*app.db(), {.currentVersion = "2.4.0", .latestVersion = "2.4.0"}));
  EXPECT_EQ(notices(), QStringList()) << "a check that finds nothing newer resolves it";
}

}  // namespace
}  // namespace morvado::testing
