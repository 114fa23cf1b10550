/*
 * Checks that bills older than a cut-off move with their lines from the live tables to the
 * archive, in batches of 200 that each succeed or fail as a whole. The fixture writes old bills in
 * bulk, reads ids back by SQL and takes the batch sizes from the logged DELETE statements. One
 * test follows a full run, one a run with nothing to do, and a parameterised one plants a clashing
 * id in the archive so that the second batch fails. Contents are compared through BillRepository,
 * which finds a bill in either place.
 */
#include "billing/bill_store_fixture.h"

#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/billing/data/bill_repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace morvado::testing {
namespace {

// A bill at exactly this moment is not old: only earlier ones move.
const QDateTime kCutoff(QDate(2026, 1, 1), QTime(0, 0));

// The parameters are taken by value because this is a coroutine: its frame keeps them across each
// co_await, where a reference could outlive what it refers to.
Task<void> insertOldBills(Transaction tx, std::shared_ptr<AppDatabase> database, std::int64_t itemId, int count) {
  // With i from 0, the first bill lies one second before the cut-off, the second two, and so on.
  // Every third one starting with the first is voided: ids 1, 4, 7 in an empty table.
  for (int i = 0; i < count; ++i) {
    // Times run against the ids: the oldest ids go first all the same.
    BillsCompanion bill =
        BillsCompanion::insert(30, QStringLiteral("Cash"),
                               {.billDateTime = kCutoff.addSecs(-1 - i),
                                .status = i % 3 == 0 ? std::optional(QStringLiteral("voided")) : std::nullopt});
    Task<std::int64_t> insertingBill = tx.insert(database->bills(), std::move(bill));
    const std::int64_t billId = co_await std::move(insertingBill);
    // Two kinds of line: tea linked to an item, and packing typed by hand without an item id.
    // Their totals, 20 and 10, make up the bill's 30.
    Task<std::int64_t> insertingTea =
        tx.insert(database->billItems(),
                  BillItemsCompanion::insert(billId, QStringLiteral("Tea"), 10, 5, 2, 20, {.itemId = itemId}));
    co_await std::move(insertingTea);
    Task<std::int64_t> insertingTyped =
        tx.insert(database->billItems(), BillItemsCompanion::insert(billId, QStringLiteral("Packing"), 10, 0, 1, 10));
    co_await std::move(insertingTyped);
  }
}

class BillArchiveServiceTest : public BillStoreTest {
 protected:
  // Service and repository work on the same database, so a bill the service moves is at once
  // looked up in its new place.
  BillArchiveService service{db};
  BillRepository repository{db, clock};
  std::int64_t tea = addItem(QStringLiteral("Tea"), 10);

  // `count` bills before the cut-off, two lines each, every third one voided.
  void addOldBills(int count) {
    // One transaction for all the bills. The lambda is no coroutine itself; it passes its captures
    // on as arguments, so the running task does not depend on the lambda staying alive.
    run(db->transaction([database = db, itemId = tea, count](Transaction tx) {
      return insertOldBills(std::move(tx), database, itemId, count);
    }));
  }

  // The query must return a column called id.
  std::vector<std::int64_t> ids(const QString& sql) {
    std::vector<std::int64_t> found;
    for (const QueryRow& row : run(db->customSelect(sql).get())) found.push_back(row.read<std::int64_t>("id"));
    return found;
  }

  // How many ids each batch deleted from bills, in order.
  std::vector<int> deletedBillsPerBatch() const {
    std::vector<int> sizes;
    for (const QString& statement : statements()) {
      // Each deleted id is one placeholder in the statement, so counting the question marks gives
      // the size of the batch.
      if (statement.startsWith(QStringLiteral("DELETE FROM \"bills\""))) sizes.push_back(statement.count('?'));
    }
    return sizes;
  }
};

// Both ends are included: idsUpTo(250, 201) gives the 50 ids from 201 to 250.
std::vector<std::int64_t> idsUpTo(std::int64_t last, std::int64_t first = 1) {
  std::vector<std::int64_t> all;
  for (std::int64_t id = first; id <= last; ++id) all.push_back(id);
  return all;
}

TEST_F(BillArchiveServiceTest, OldBillsMoveInBatchesWithTheirLinesAndReadBackAsTheyWere) {
  EXPECT_EQ(run(service.billCounts()), (BillCounts{.active = 0, .archived = 0}));
  addOldBills(450);
  // One bill exactly on the cut-off and one a day later; both must stay live.
  const std::int64_t atCutoff = addBill(kCutoff, {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 10}});
  const std::int64_t newer = addBill(kCutoff.addDays(1), {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 10}});
  std::map<std::int64_t, BillWithItems> before;
  // Read while the bills are still live, for comparison with what the same call returns from the
  // archive.
  for (std::int64_t id : idsUpTo(450)) before[id] = *run(repository.getBillWithItems(id));

  EXPECT_EQ(run(service.archiveBillsBefore(kCutoff)), 450);

  // 450 bills make two full batches and a rest of 50.
  EXPECT_EQ(deletedBillsPerBatch(), (std::vector<int>{200, 200, 50}));
  EXPECT_EQ(ids("SELECT id FROM archived_bills ORDER BY id"), idsUpTo(450));
  EXPECT_EQ(ids("SELECT id FROM bills ORDER BY id"), (std::vector<std::int64_t>{atCutoff, newer}));
  EXPECT_EQ(count("bill_items"), 2);
  // Two lines for each of the 450 bills; the two lines left in the live table belong to the bills
  // that stayed.
  EXPECT_EQ(count("archived_bill_items"), 900);
  EXPECT_EQ(orphanRows(), 0);
  EXPECT_EQ(run(service.billCounts()), (BillCounts{.active = 2, .archived = 450}));
  for (const auto& [id, bill] : before) {
    ASSERT_EQ(run(repository.getBillWithItems(id)), bill) << "bill " << id;
  }
  // Bill 1 is one of the voided ones, so the comparison above did cover a bill with a status.
  EXPECT_EQ(before.at(1).bill.status, QStringLiteral("voided"));

  // A second run finds nothing more to move.
  EXPECT_EQ(run(service.archiveBillsBefore(kCutoff)), 0);
}

TEST_F(BillArchiveServiceTest, NothingOlderThanTheCutOffWritesNothing) {
  addBill(kCutoff, {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 10}});
  addBill(kCutoff.addSecs(1), {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 10}});
  const QStringList tables = billTablesText();

  // The cut-off counts in whole seconds: 00:00:00.999 is treated as 00:00:00, so the bill at
  // 00:00:00 is not older and stays.
  EXPECT_EQ(run(service.archiveBillsBefore(kCutoff.addMSecs(999))), 0);

  EXPECT_EQ(billTablesText(), tables);
  // An empty run sends no DELETE at all, not even one without ids.
  EXPECT_TRUE(deletedBillsPerBatch().empty());
}

// What already sits in the archive under an id the second batch needs.
enum class Clash { billId, lineId };

class BillArchiveFailureTest : public BillArchiveServiceTest, public ::testing::WithParamInterface<Clash> {};

TEST_P(BillArchiveFailureTest, AFailingBatchStaysWhollyLiveAndTheBatchesBeforeItStayArchived) {
  // Ids 1 to 200 form the first batch and 201 to 250 the second, so a clash at bill 230 lets the
  // first one through.
  addOldBills(250);
  const BillItem clashingLine = lineRows(230).back();
  if (GetParam() == Clash::billId) {
    run(db->insert(db->archivedBills(),
                   ArchivedBillsCompanion::insert(kCutoff, 1, QStringLiteral("Cash"), {.id = 230})));
  } else {
    // The planted line needs a bill of its own in the archive, or it would count as an orphan at
    // the end. Id 9000 is far from the ids being moved, so only the line's id clashes.
    run(db->insert(db->archivedBills(),
                   ArchivedBillsCompanion::insert(kCutoff, 1, QStringLiteral("Cash"), {.id = 9000})));
    run(db->insert(db->archivedBillItems(), ArchivedBillItemsCompanion::insert(9000, QStringLiteral("Old"), 1, 0, 1, 1,
                                                                               {.id = clashingLine.id})));
  }
  const QString liveOfSecondBatch = QStringLiteral(
      "SELECT id FROM bills WHERE id > 200 UNION ALL SELECT id FROM bill_items WHERE bill_id > 200 ORDER BY id");
  // Bill and line ids of the second batch in one list, taken before the run, to show afterwards
  // that no row was lost or added.
  const std::vector<std::int64_t> secondBatchBefore = ids(liveOfSecondBatch);
  std::vector<BillWithItems> secondBatch;
  for (std::int64_t id : idsUpTo(250, 201)) secondBatch.push_back(*run(repository.getBillWithItems(id)));
  // Holds just the planted bill, 230 or 9000, which must also survive the failed run.
  const std::vector<std::int64_t> archiveBefore = ids("SELECT id FROM archived_bills ORDER BY id");

  // The error has to reach the caller, although the first batch was archived.
  EXPECT_NE(failureOf(service.archiveBillsBefore(kCutoff)), "no error");

  // The first 200 are gone from the live table, and all 50 of the second batch are still there,
  // not only the one that clashed.
  EXPECT_EQ(ids("SELECT id FROM bills ORDER BY id"), idsUpTo(250, 201));
  EXPECT_EQ(ids(liveOfSecondBatch), secondBatchBefore);
  for (const BillWithItems& bill : secondBatch) {
    ASSERT_EQ(run(repository.getBillWithItems(bill.bill.id)), bill) << "bill " << bill.bill.id;
  }
  // Expected in the archive: the first batch and the planted bill, sorted by id as the query
  // returns them.
  std::vector<std::int64_t> archived = idsUpTo(200);
  archived.insert(archived.end(), archiveBefore.begin(), archiveBefore.end());
  std::sort(archived.begin(), archived.end());
  EXPECT_EQ(ids("SELECT id FROM archived_bills ORDER BY id"), archived);
  // 200 bills with two lines each, plus the planted line where there is one.
  EXPECT_EQ(count("archived_bill_items"), 400 + (GetParam() == Clash::lineId ? 1 : 0));
  EXPECT_EQ(orphanRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Clashes, BillArchiveFailureTest, ::testing::Values(Clash::billId, Clash::lineId));

}  // namespace
}  // namespace morvado::testing
