/*
 * Runs AppNotifier's static calls against a test database and reads the rows back to check what
 * each call left. A stock notice follows its item: a check or scan raises it while the item
 * qualifies and removes it once the item does not. The dedupe key ties the calls together, since
 * raising a key that already has a notice updates or replaces that row instead of adding one.
 * Tests change items by plain SQL between calls, so the notices stay out of date until the next
 * check or scan.
 */
#include "features/notifications/data/app_notifier.h"

#include "core/database/generated/app_notifications_table.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Two fixed times a day apart, so a stored readAt tells which call set it.
const QDateTime kYesterday = QDateTime::fromSecsSinceEpoch(1'700'000'000);
const QDateTime kToday = kYesterday.addDays(1);

class AppNotifierTest : public RegisterDatabaseTest {
 protected:
  std::vector<AppNotification> notices() const {
    return await(db->select(db->appNotifications()).orderBy({db->appNotifications().id.asc()}).get());
  }
  std::optional<AppNotification> noticeOf(const QString& key) const {
    return await(
        db->select(db->appNotifications()).where(db->appNotifications().dedupeKey.equals(key)).getSingleOrNull());
  }
  void setStock(std::int64_t itemId, double stock) const {
    exec(QStringLiteral("UPDATE items SET stock_qty = %1 WHERE id = %2").arg(stock).arg(itemId));
  }
  static Notice updateNotice(QString body) {
    return {.title = QStringLiteral("Update available: v2.4.0"),
            .kind = NotificationKind::update,
            .dedupeKey = QStringLiteral("update"),
            .body = std::move(body),
            .route = QStringLiteral("/settings")};
  }
};

// Ten items cover both sides of each limit. The low-stock level is inclusive: 10 at the default
// level of 10 is low, 10.5 is not. No stock wins over the level: Ghee at -3 is above its level of
// -5 and still out of stock. Unlimited and inactive items get no notice even at 0.
TEST_F(AppNotifierTest, TheStockRuleRaisesOutOfStockAndLowStockNotices) {
  const struct {
    const char* name;
    NewItem item;
    std::optional<NotificationKind> kind;
    QString lowStockBody;
  } cases[] = {
      {"nothing left", {.name = "Milk", .stock = 0}, NotificationKind::outOfStock, ""},
      {"below nothing", {.name = "Milk", .stock = -2}, NotificationKind::outOfStock, ""},
      {"level 0, none left", {.name = "Salt", .stock = 0, .lowStockThreshold = 0}, NotificationKind::outOfStock, ""},
      {"at the default level", {.name = "Eggs", .stock = 10}, NotificationKind::lowStock, "10 nos left (alert at 10)"},
      {"kilograms",
       {.name = "Rice", .stock = 2.5, .sellUnit = "KGS"},
       NotificationKind::lowStock,
       "2.5 kg left (alert at 10)"},
      {"a level of its own",
       {.name = "Soap", .stock = 3, .lowStockThreshold = 5},
       NotificationKind::lowStock,
       "3 nos left (alert at 5)"},
      {"under a level below nothing",
       {.name = "Ghee", .stock = -3, .lowStockThreshold = -5},
       NotificationKind::outOfStock,
       ""},
      {"above the level", {.name = "Oil", .stock = 10.5}, std::nullopt, ""},
      {"unlimited", {.name = "Dosa", .stock = 0, .unlimited = true}, std::nullopt, ""},
      {"inactive", {.name = "Old", .stock = 0, .active = false}, std::nullopt, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Items pile up in one database across the cases, so each notice is looked up by its own
    // item's key.
    const std::int64_t id = addItem(test.item);
    await(AppNotifier::checkItemStock(*db, id));
    const std::optional<AppNotification> notice = noticeOf(AppNotifier::stockKey(id));
    ASSERT_EQ(notice.has_value(), test.kind.has_value());
    if (!notice) continue;
    EXPECT_EQ(notice->readAt, std::nullopt);
    if (*test.kind == NotificationKind::outOfStock) {
      EXPECT_EQ(notice->kind, QStringLiteral("out_of_stock"));
      EXPECT_EQ(notice->title, QStringLiteral("Out of stock: ") + test.item.name);
      EXPECT_EQ(notice->body, QStringLiteral("No stock left. Reorder or restock this item."));
      EXPECT_EQ(notice->route, QStringLiteral("/stock?filter=out"));
    } else {
      EXPECT_EQ(notice->kind, QStringLiteral("low_stock"));
      EXPECT_EQ(notice->title, QStringLiteral("Low stock: ") + test.item.name);
      EXPECT_EQ(notice->body, test.lowStockBody);
      EXPECT_EQ(notice->route, QStringLiteral("/stock?filter=low"));
    }
  }

  // The scan reads only the items its filter lets through; the rule must keep every notice.
  const std::vector<AppNotification> raised = notices();
  // All ten items are still there: seven have a notice, and Oil, Dosa and Old must not gain one.
  await(AppNotifier::scanStock(*db));
  EXPECT_EQ(notices(), raised);
}

// The check judges the Item values it is handed, not the rows. The items table still says 40 for
// Tea and 0 for Milk, which would give Tea no notice and keep Milk's; the values 3 and 20 give the
// opposite.
TEST_F(AppNotifierTest, WrittenItemsAreCheckedWithTheValuesGiven) {
  const std::int64_t tea = addItem({.name = "Tea", .stock = 40});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 0});
  await(AppNotifier::checkItemStock(*db, milk));
  Item teaAsWritten = item(tea);
  teaAsWritten.stockQty = 3;
  Item milkAsWritten = item(milk);
  milkAsWritten.stockQty = 20;

  await(AppNotifier::checkWrittenStock(*db, {teaAsWritten, milkAsWritten}));

  const std::optional<AppNotification> low = noticeOf(AppNotifier::stockKey(tea));
  ASSERT_TRUE(low);
  EXPECT_EQ(low->body, QStringLiteral("3 nos left (alert at 10)"));
  EXPECT_EQ(noticeOf(AppNotifier::stockKey(milk)), std::nullopt);
}

// One key goes through three outcomes: the same content leaves the row as it is, a new body is
// written into the same row, and a new kind puts a fresh unread row in its place.
TEST_F(AppNotifierTest, RaisingAKeyAgainUpdatesItsNoticeOrReplacesItWithAnotherKind) {
  await(AppNotifier::raise(*db, updateNotice(QStringLiteral("You have v2.3.1. Open Settings to update."))));
  const AppNotification first = notices().at(0);

  await(AppNotifier::raise(*db, updateNotice(QStringLiteral("You have v2.3.1. Open Settings to update."))));
  EXPECT_EQ(notices(), std::vector<AppNotification>{first});

  // Marked read before the next raise, so the checks below can show that an update in place keeps
  // the read mark along with the id and creation time.
  await(AppNotifier::markRead(*db, first.id, kYesterday));
  await(AppNotifier::raise(*db, updateNotice(QStringLiteral("You have v2.3.2. Open Settings to update."))));
  const AppNotification updated = notices().at(0);
  EXPECT_EQ(updated.id, first.id);
  EXPECT_EQ(updated.createdAt, first.createdAt);
  EXPECT_EQ(updated.readAt, kYesterday);
  EXPECT_EQ(updated.body, QStringLiteral("You have v2.3.2. Open Settings to update."));

  Notice info = updateNotice(QStringLiteral("Something else"));
  info.kind = NotificationKind::info;
  await(AppNotifier::raise(*db, info));
  const std::vector<AppNotification> after = notices();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_GT(after[0].id, first.id);
  EXPECT_EQ(after[0].kind, QStringLiteral("info"));
  EXPECT_EQ(after[0].readAt, std::nullopt);
}

// Takes the task by value, so the coroutine frame owns it while it waits. The count goes up only
// after the task ends normally; a raise that throws leaves it short.
Task<void> noteDone(Task<void> task, int* done) {
  co_await std::move(task);
  ++*done;
}

// Both raises are spawned before either is waited for. The key must still end with one row, and
// the later call's body wins.
TEST_F(AppNotifierTest, TwoRaisesOfANewKeyAtOnceLeaveOneNotice) {
  int done = 0;
  spawn(noteDone(AppNotifier::raise(*db, updateNotice(QStringLiteral("first"))), &done));
  spawn(noteDone(AppNotifier::raise(*db, updateNotice(QStringLiteral("second"))), &done));
  ASSERT_EVENTUALLY_EQ(done, 2);
  const std::vector<AppNotification> all = notices();
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].body, QStringLiteral("second"));
}

// Dismissing does not silence the item: Tea at 2 is under the default level, so the next check
// raises a new row with a higher id.
TEST_F(AppNotifierTest, AResolvedOrDismissedStockNoticeComesBackWhileTheItemQualifies) {
  const std::int64_t tea = addItem({.name = "Tea", .stock = 2});
  await(AppNotifier::checkItemStock(*db, tea));
  const AppNotification raised = *noticeOf(AppNotifier::stockKey(tea));

  await(AppNotifier::dismiss(*db, raised.id));
  await(AppNotifier::checkItemStock(*db, tea));
  const std::optional<AppNotification> back = noticeOf(AppNotifier::stockKey(tea));
  ASSERT_TRUE(back);
  EXPECT_GT(back->id, raised.id);

  exec(QStringLiteral("UPDATE items SET unlimited_stock = 1 WHERE id = %1").arg(tea));
  await(AppNotifier::checkItemStock(*db, tea));
  EXPECT_EQ(noticeOf(AppNotifier::stockKey(tea)), std::nullopt);

  // Brings the notice back once more, so the count of 0 at the end shows that checking a deleted
  // item removes its notice.
  exec(QStringLiteral("UPDATE items SET unlimited_stock = 0 WHERE id = %1").arg(tea));
  await(AppNotifier::checkItemStock(*db, tea));
  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(tea));
  await(AppNotifier::checkItemStock(*db, tea));
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 0);
}

TEST_F(AppNotifierTest, AScanSettlesEveryItemAndDropsNoticesOfItemsThatAreGone) {
  const std::int64_t low = addItem({.name = "Low", .stock = 4});
  const std::int64_t out = addItem({.name = "Out", .stock = 0});
  const std::int64_t restocked = addItem({.name = "Restocked", .stock = 2});
  const std::int64_t gone = addItem({.name = "Gone", .stock = 1});
  // Out gets no check here, so its notice below can come only from the scan. The other three start
  // with a notice that the scan must keep, resolve or drop.
  for (std::int64_t id : {low, restocked, gone}) await(AppNotifier::checkItemStock(*db, id));
  const AppNotification lowBefore = *noticeOf(AppNotifier::stockKey(low));
  await(AppNotifier::markRead(*db, lowBefore.id, kYesterday));
  await(AppNotifier::raise(*db, updateNotice(QStringLiteral("You have v2.3.1."))));
  setStock(restocked, 40);
  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(gone));

  await(AppNotifier::scanStock(*db));

  const std::optional<AppNotification> lowAfter = noticeOf(AppNotifier::stockKey(low));
  ASSERT_TRUE(lowAfter);
  EXPECT_EQ(lowAfter->id, lowBefore.id);
  EXPECT_EQ(lowAfter->readAt, kYesterday);
  ASSERT_TRUE(noticeOf(AppNotifier::stockKey(out)));
  EXPECT_EQ(noticeOf(AppNotifier::stockKey(out))->kind, QStringLiteral("out_of_stock"));
  EXPECT_EQ(noticeOf(AppNotifier::stockKey(restocked)), std::nullopt);
  EXPECT_EQ(noticeOf(AppNotifier::stockKey(gone)), std::nullopt);
  EXPECT_TRUE(noticeOf(QStringLiteral("update")));
  // Low, Out and the update notice: the scan clears stale stock notices but leaves the other key
  // alone.
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 3);
}

TEST_F(AppNotifierTest, AFailedScanLeavesTheNoticesAsTheyWere) {
  const std::int64_t restocked = addItem({.name = "Restocked", .stock = 2});
  await(AppNotifier::checkItemStock(*db, restocked));
  setStock(restocked, 40);
  addItem({.name = "Newly out", .stock = 0});
  // Added after the first check, whose insert it would refuse too. It blocks inserts only, so the
  // scan can still delete before it fails.
  exec(QStringLiteral(
      "CREATE TRIGGER refuse_notice BEFORE INSERT ON app_notifications BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  // The restocked item's notice goes first, then the new one fails.
  EXPECT_THROW(await(AppNotifier::scanStock(*db)), std::exception);
  // The deletion was rolled back with the failed insert: the scan takes effect whole or not at
  // all.
  EXPECT_TRUE(noticeOf(AppNotifier::stockKey(restocked)));
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 1);
}

TEST_F(AppNotifierTest, ReadingIsOneWayAndClearingTakesOnlyReadNotices) {
  for (const char* key : {"a", "b", "c"}) {
    await(AppNotifier::raise(*db, {.title = "Note", .kind = NotificationKind::info, .dedupeKey = key}));
  }
  const std::vector<AppNotification> raised = notices();
  await(AppNotifier::markRead(*db, raised[0].id, kYesterday));
  // The second mark comes a day later and must not move the first; markAllRead likewise fills in
  // only the notices still unread.
  await(AppNotifier::markRead(*db, raised[0].id, kToday));
  await(AppNotifier::markAllRead(*db, kToday));
  std::vector<AppNotification> read = notices();
  EXPECT_EQ(read[0].readAt, kYesterday);
  EXPECT_EQ(read[1].readAt, kToday);
  EXPECT_EQ(read[2].readAt, kToday);

  // Raised after markAllRead, so it is the one unread notice that clearRead has to leave.
  await(AppNotifier::raise(*db, {.title = "Note", .kind = NotificationKind::info, .dedupeKey = "d"}));
  await(AppNotifier::clearRead(*db));
  const std::vector<AppNotification> left = notices();
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0].dedupeKey, QStringLiteral("d"));
}

TEST(NotificationKind, IsStoredByItsTextAndAnyOtherTextReadsAsInfo) {
  const std::pair<NotificationKind, const char*> kinds[] = {{NotificationKind::lowStock, "low_stock"},
                                                            {NotificationKind::outOfStock, "out_of_stock"},
                                                            {NotificationKind::update, "update"},
                                                            {NotificationKind::info, "info"}};
  for (const auto& [kind, text] : kinds) {
    EXPECT_EQ(notificationKindStorage(kind), QString::fromLatin1(text));
    EXPECT_EQ(notificationKindFromStorage(QString::fromLatin1(text)), kind);
  }
  // The match is exact: a difference in case or the enumerator's own spelling falls back to info,
  // as does an unknown kind, instead of failing.
  for (const char* other : {"Low_Stock", "lowStock", "", "warning"}) {
    EXPECT_EQ(notificationKindFromStorage(QString::fromLatin1(other)), NotificationKind::info) << other;
  }
}

}  // namespace
}  // namespace morvado::testing
