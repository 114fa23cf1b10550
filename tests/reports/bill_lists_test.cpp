/*
 * Checks the lists that merge live and archived bills: the paged history, the two lists for a date
 * range, and the kitchen tickets looked up by bill id. Tests store sales in either table, run a
 * query and compare the ids in order, so a wrong order fails like a missing bill. The snapshot
 * test builds its own database on disk, because a second connection has to write to it in the
 * middle of a read.
 */
#include "reports/sales_database.h"

#include "core/database/generated/kot_tickets_table.h"
#include "core/database/sqlite/sqlite_api.h"
#include "features/billing/data/bill_list_queries.h"
#include "features/reports/data/bill_storage_queries.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <atomic>

namespace morvado::testing {
namespace {

std::vector<std::int64_t> idsOf(const std::vector<Bill>& bills) {
  std::vector<std::int64_t> ids;
  for (const Bill& bill : bills) ids.push_back(bill.id);
  return ids;
}

class BillListsTest : public SalesDatabaseTest {};

// Many bills share a second, live and archived mixed: paging by 100 shows each bill once, newest first.
TEST_F(BillListsTest, PagesOfTheHistoryNeitherRepeatNorLoseABill) {
  // No bill, exactly one full page, and one bill more. With 100 the loop also asks for offset 100,
  // which must come back empty; with 101 that page holds one bill.
  for (const int bills : {0, 100, 101}) {
    SCOPED_TRACE(bills);
    exec(QStringLiteral("DELETE FROM bills"));
    exec(QStringLiteral("DELETE FROM archived_bills"));
    std::vector<std::pair<QDateTime, std::int64_t>> expected;
    for (int i = 0; i < bills; ++i) {
      const QDateTime time = at(1 + i % 3, 10, 0);  // three seconds for all of them
      // Odd bills are archived. Bills i and i + 3 share a time but differ in parity, so ties on a
      // second run across both tables.
      expected.emplace_back(time, addSale({.at = time, .total = 10, .archived = i % 2 == 1}));
    }
    // Time alone leaves about a third of the bills tied, so the higher id goes first. Without a
    // fixed order among ties, a page boundary could repeat one bill and skip another.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<std::int64_t> newestFirst;
    for (const auto& bill : expected) newestFirst.push_back(bill.second);

    std::vector<std::int64_t> paged;
    for (int offset = 0; offset <= bills; offset += 100) {
      const std::vector<Bill> page = await(BillListQueries::mergedBillsRecentPaged(*db, 100, offset));
      EXPECT_LE(page.size(), 100u);
      for (const std::int64_t id : idsOf(page)) paged.push_back(id);
    }
    EXPECT_EQ(paged, newestFirst);
    EXPECT_EQ(await(BillListQueries::mergedBillsTotalCount(*db)), bills);
  }
}

TEST_F(BillListsTest, ARangeTakesItsFirstSecondAndNotItsEnd) {
  const ReportRange day = ReportRange::days(QDate(2025, 3, 10), QDate(2025, 3, 10), india);
  const std::int64_t atStart = addSale({.at = at(10, 0, 0)});
  addSale({.at = at(11, 0, 0)});  // the next day's first second
  // Archived and voided, yet expected in both lists: these show bills, not sales figures.
  const std::int64_t voided = addSale({.at = at(10, 18), .archived = true, .voided = true});
  const std::int64_t lastMinute = addSale({.at = at(10, 23, 59)});

  EXPECT_EQ(idsOf(await(BillStorageQueries::billsInDateRange(*db, day))),
            (std::vector<std::int64_t>{lastMinute, voided, atStart}));
  EXPECT_EQ(idsOf(await(BillStorageQueries::recentBillsInRange(*db, day))),
            (std::vector<std::int64_t>{lastMinute, voided, atStart}));
}

TEST_F(BillListsTest, RecentBillsAreTheFiftyNewestWhileTheRangeListHasThemAll) {
  const ReportRange day = ReportRange::days(QDate(2025, 3, 10), QDate(2025, 3, 10), india);
  // Each bill has its own minute, 09:00 to 09:59, so no ties blur the order. Every fourth is
  // archived, so the fifty newest, 09:10 to 09:59, have to come from both tables.
  for (int i = 0; i < 60; ++i) addSale({.at = at(10, 9, i % 60), .archived = i % 4 == 0});
  const std::vector<Bill> recent = await(BillStorageQueries::recentBillsInRange(*db, day));
  const std::vector<Bill> all = await(BillStorageQueries::billsInDateRange(*db, day));
  // Asserted, not just expected, because begin() + 50 below would run past the end of a shorter
  // list.
  ASSERT_EQ(recent.size(), 50u);
  ASSERT_EQ(all.size(), 60u);
  const std::vector<std::int64_t> allIds = idsOf(all);
  EXPECT_EQ(idsOf(recent), std::vector<std::int64_t>(allIds.begin(), allIds.begin() + 50));
}

// The range list carries every field of a bill, archived or not; the summary rows only theirs.
TEST_F(BillListsTest, TheRangeListHasWholeBillsAndTheHistoryTheSummaryFields) {
  const std::int64_t id = addSale({.at = at(10, 12), .total = 50});
  // The fields are set before archive(id), since the UPDATE names the bills table.
  exec(QStringLiteral("UPDATE bills SET order_type = 'dine_in', table_label = 'T4', staff_id = 3, shift_id = 9, "
                      "loyalty_points_earned = 2 WHERE id = ") +
       QString::number(id));
  archive(id);
  const ReportRange day = ReportRange::days(QDate(2025, 3, 10), QDate(2025, 3, 10), india);

  const Bill whole = await(BillStorageQueries::billsInDateRange(*db, day)).at(0);
  EXPECT_EQ(whole.id, id);
  EXPECT_EQ(whole.orderType, QStringLiteral("dine_in"));
  EXPECT_EQ(whole.tableLabel, QStringLiteral("T4"));
  EXPECT_EQ(whole.shiftId, 9);
  EXPECT_EQ(whole.loyaltyPointsEarned, 2);

  const Bill summary = await(BillListQueries::mergedBillsRecentPaged(*db, 1, 0)).at(0);
  EXPECT_EQ(summary.id, id);
  EXPECT_EQ(summary.totalAmount, 50);
  // The stored bill has all three of these fields, so their absence comes from the paged query.
  // Code that needs them has to read the whole bill.
  EXPECT_EQ(summary.orderType, std::nullopt);
  EXPECT_EQ(summary.tableLabel, std::nullopt);
  EXPECT_EQ(summary.staffId, std::nullopt);
}

// Another program archives a bill while the range list reads: the list was read in one snapshot, so the bill is
// there once (read apart, it would be in both the live and the archive read).
TEST(BillListsSnapshot, ArchivingBetweenTheTwoReadsOfAListShowsNoBillTwice) {
  TempAppFolder folder;
  const QString file = QDir(folder.path()).filePath(QStringLiteral("reports.sqlite"));
  // Atomic because the trace reads and sets these flags and may run on another thread than the
  // test.
  std::atomic<bool> armed = false;
  std::atomic<bool> moved = false;
  std::shared_ptr<const SqliteApi> api = loadSqliteApi(defaultSqliteLibraryNames());
  LazyConnection connection = LazyConnection::forFile(file);
  // The lambda holds references to locals of this test, so the database is closed at the end while
  // they still exist.
  connection.statementTrace = [&](const QString& statement) {
    // Acts once, and only after arming, so that storing the bill cannot set it off. The prefix
    // picks the archive read, when the live bills have already been read.
    if (!armed || moved || !statement.startsWith(QStringLiteral("SELECT * FROM archived_bills"))) return;
    moved = true;
    sqlite3* other = nullptr;
    api->openV2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    // One transaction, so other connections see the bill in one table or the other and never in
    // both or neither. INSERT with SELECT * relies on both tables having the same columns in the
    // same order.
    for (const char* sql :
         {"BEGIN IMMEDIATE", "INSERT INTO archived_bills SELECT * FROM bills", "DELETE FROM bills", "COMMIT"}) {
      sqlite3_stmt* step = nullptr;
      api->prepareV3(other, sql, -1, 0, &step, nullptr);
      // None of these statements returns a row, so a single step runs each to its end.
      api->step(step);
      api->finalize(step);
    }
    api->closeV2(other);
  };
  auto db = std::make_shared<AppDatabase>(std::move(connection));
  const QDateTime noon(QDate(2025, 3, 10), QTime(12, 0), QTimeZone("Asia/Kolkata"));
  runTaskToCompletion(
      db->insert(db->bills(), BillsCompanion::insert(75, QStringLiteral("Cash"), {.billDateTime = noon})));

  armed = true;
  const std::vector<Bill> bills = runTaskToCompletion(BillStorageQueries::billsInDateRange(
      *db, ReportRange::days(noon.date(), noon.date(), QTimeZone("Asia/Kolkata"))));
  // If the text of the archive query changed, the prefix would no longer match and the size check
  // would pass with no bill moved. This catches that.
  EXPECT_TRUE(moved);
  EXPECT_EQ(bills.size(), 1u);
  // Afterwards the bill is in the archive, once.
  EXPECT_EQ(runTaskToCompletion(BillListQueries::mergedBillsTotalCount(*db)), 1);
  runTaskToCompletion(db->close());
}

// More bill ids than SQLite binds in one statement: every ticket is found, once.
TEST_F(BillListsTest, KitchenTicketsOfAnyNumberOfBillsAreFound) {
  std::vector<std::int64_t> ids;
  for (std::int64_t id = 1; id <= 40000; ++id) ids.push_back(id);
  // SQLite's usual limit is 32766 bound values, so 1 and 999 lie below it and 33000 and 40000
  // above: a read split into parts must return tickets from more than the first.
  for (const std::int64_t billed : {1, 999, 33000, 40000}) {
    await(db->insert(db->kotTickets(), KotTicketsCompanion::insert(billed, QStringLiteral("[]"), {.billId = billed})));
  }
  // Bill 40001 is not among the ids asked for, so its ticket must stay out.
  await(db->insert(db->kotTickets(), KotTicketsCompanion::insert(7, QStringLiteral("[]"), {.billId = 40001})));
  // The repeat stands at the far end of the list, so dropping duplicates only within one part of a
  // split read would return this ticket twice.
  ids.push_back(999);  // named twice

  std::vector<std::int64_t> found;
  for (const KotTicket& ticket : await(BillStorageQueries::kotTicketsForBills(*db, ids))) {
    found.push_back(*ticket.billId);
  }
  EXPECT_EQ(found, (std::vector<std::int64_t>{1, 999, 33000, 40000}));
  EXPECT_TRUE(await(BillStorageQueries::kotTicketsForBills(*db, {})).empty());
}

}  // namespace
}  // namespace morvado::testing
