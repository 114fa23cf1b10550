/*
 * Checks how saved bills are voided, read back, paged and given another customer, by calling the
 * repository and then comparing whole rows, stock movements and stock counts in the database. Most
 * tests start from the same mixed bill, written straight into the tables, so adding it moves no
 * stock and leaves the customer's totals alone. Tasks are driven to their end by run(), while
 * spawn() starts two side by side for the double press. An archived bill is made by copying the
 * rows into the archive tables and then deleting the live ones.
 */
#include "billing/bill_store_fixture.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/sales_return_service.h"
#include "features/inventory/data/stock_movement_type.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvado::testing {
namespace {

// Local time in March 2026 on the full hour: at(3, 18) is 3 March, 18:00. The day must lie in 1 to
// 31 and the hour in 0 to 23, or Qt yields an invalid value instead of an error.
QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); }

class BillRepositoryTest : public BillStoreTest {
 protected:
  // Shares the fixture's database and clock, so clock->setNow() decides the times it stamps on a
  // bill. The base class is built first, which is why both are ready here.
  BillRepository repository{db, clock};

  // The opening stocks of 10 and 20 are what the later figures build on, such as 12 teas after a
  // void gives 2 back.
  std::int64_t tea = addItem(QStringLiteral("Tea"), 10);
  std::int64_t rice = addItem(QStringLiteral("Rice"), 20);
  // What the mixed bill added to her, and a visit before it.
  std::int64_t meena = addCustomer(QStringLiteral("Meena"), QStringLiteral("98400 11111"),
                                   {.totalSpend = 100, .visitCount = 2, .loyaltyPoints = 5});

  // Meena as she was before the bill, when only its reversal changed her.
  void expectMeenaBeforeTheBill() {
    // The bill's share is taken off the starting values: 100 - 80 = 20 spent, 2 - 1 = 1 visit, 5 -
    // 3 = 2 points.
    const Customer row = customerRow(meena);
    EXPECT_EQ(row.totalSpend, 20);
    EXPECT_EQ(row.visitCount, 1);
    EXPECT_EQ(row.loyaltyPoints, 2);
  }
  void expectMeenaUntouched() {
    // For voids that are refused, fail or run without customer records: the starting values must
    // stand in full, not partly reduced.
    const Customer row = customerRow(meena);
    EXPECT_EQ(row.totalSpend, 100);
    EXPECT_EQ(row.visitCount, 2);
    EXPECT_EQ(row.loyaltyPoints, 5);
  }

  // Two teas, rice sold by a 0.5 kg preset, and a typed line without an item.
  std::int64_t addMixedBill() {
    // No total is passed, so it is the sum of the lines, 40 + 35 + 5 = 80. The rice line has
    // quantity 1 but stockQty 0.5, which lets a test tell the two apart when stock goes back.
    return addBill(at(2),
                   {{.itemId = tea, .name = QStringLiteral("Tea"), .quantity = 2, .total = 40},
                    {.itemId = rice, .name = QStringLiteral("Rice 500 g"), .quantity = 1, .total = 35, .stockQty = 0.5},
                    {.itemId = std::nullopt, .name = QStringLiteral("Packing"), .quantity = 1, .total = 5}},
                   std::nullopt,
                   {.paymentMode = QStringLiteral("UPI"),
                    .customerName = QStringLiteral("Meena"),
                    .customerId = meena,
                    .isModified = false,
                    .billNumber = 17,
                    .loyaltyPointsEarned = 3});
  }

  // Copies a bill and its lines into the archive tables and leaves the live rows in place. A test
  // that wants the bill only in the archive has to read the rows first, copy them here and then
  // delete the live ones.
  void archiveDirectly(const Bill& bill, const std::vector<BillItem>& lines) {
    run(db->insert(db->archivedBills(), archivedBillCompanionFromBill(bill)));
    for (const BillItem& line : lines) {
      run(db->insert(db->archivedBillItems(), archivedBillItemCompanionFromBillItem(line)));
    }
  }
};

TEST_F(BillRepositoryTest, AVoidPutsEachSoldLinesStockBackAndWritesOnlyTheVoidColumns) {
  const std::int64_t billId = addMixedBill();
  const Bill before = billRow(billId);
  clock->setNow(at(3, 18));

  EXPECT_TRUE(run(repository.voidBill(billId, customers, QStringLiteral("  "), QStringLiteral("Asha"))));

  // Starts from the row as it was and changes four columns, so the whole-row comparison also
  // catches a write to a column the void has no business with.
  Bill expected = before;
  expected.status = QStringLiteral("voided");
  expected.voidedAt = at(3, 18);
  expected.voidReason = std::nullopt;  // a blank reason is no reason
  expected.voidedBy = QStringLiteral("Asha");
  EXPECT_EQ(billRow(billId), expected);

  // The preset line gives back its stock units, the typed line nothing.
  const std::vector<StockMovement> moves = movements();
  // An ASSERT, because the lines below index both entries and must not run on a shorter list.
  ASSERT_EQ(moves.size(), 2U);
  EXPECT_EQ(moves[0].itemId, tea);
  EXPECT_EQ(moves[0].change, 2);
  EXPECT_EQ(moves[1].itemId, rice);
  EXPECT_EQ(moves[1].change, 0.5);
  for (const StockMovement& move : moves) {
    EXPECT_EQ(move.type, StockMovementType(StockMovementType::voided).storageCode());
    EXPECT_EQ(move.refId, billId);
    EXPECT_EQ(move.note, std::nullopt);
    EXPECT_EQ(move.staffName, QStringLiteral("Asha"));
  }
  // 10 + 2 teas, and 20 + 0.5 kg of rice: the stock column has to agree with the movements, not
  // just the movements with the bill.
  EXPECT_EQ(stockOf(tea), 12);
  EXPECT_EQ(stockOf(rice), 20.5);

  // The customer loses the bill's total of 80, its visit and its 3 points.
  expectMeenaBeforeTheBill();
}

TEST_F(BillRepositoryTest, ASecondVoidOfTheSameBillChangesNothingAndSaysSo) {
  const std::int64_t billId = addMixedBill();
  ASSERT_TRUE(run(repository.voidBill(billId, customers, QStringLiteral("Wrong table"), std::nullopt)));
  const Bill voided = billRow(billId);
  // Six days on, a second write would show up as a new voidedAt, even if reason and name were left
  // alone.
  clock->setNow(at(9));

  EXPECT_FALSE(run(repository.voidBill(billId, customers, QStringLiteral("Again"), QStringLiteral("Ravi"))));

  EXPECT_EQ(billRow(billId), voided);
  EXPECT_EQ(voided.voidReason, QStringLiteral("Wrong table"));
  EXPECT_EQ(movements().size(), 2U);
  EXPECT_EQ(stockOf(tea), 12);
  expectMeenaBeforeTheBill();
}

TEST_F(BillRepositoryTest, TwoVoidsPressedTogetherPutTheStockBackOnce) {
  const std::int64_t billId = addMixedBill();
  std::vector<bool> outcomes;
  // The task and the result list come in as parameters, which the coroutine keeps in its own
  // frame. Captures would live in the lambda object instead and could be gone when the coroutine
  // resumes.
  auto note = [](Task<bool> voiding, std::vector<bool>* into) -> Task<void> {
    into->push_back(co_await std::move(voiding));
  };
  // Both voids are started before either is waited for, so the second can meet the first half
  // done. Running them one after the other would only repeat the test above.
  spawn(note(repository.voidBill(billId, customers, QStringLiteral("Double press"), std::nullopt), &outcomes));
  spawn(note(repository.voidBill(billId, customers, QStringLiteral("Double press"), std::nullopt), &outcomes));
  ASSERT_EVENTUALLY(outcomes.size() == 2);

  // Which of the two wins is left open; exactly one must report true, and the 2 teas go back once,
  // giving 12 and not 14.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), true), 1);
  EXPECT_EQ(movements().size(), 2U);
  EXPECT_EQ(stockOf(tea), 12);
  expectMeenaBeforeTheBill();
}

TEST_F(BillRepositoryTest, AFailingStockWriteLeavesTheBillAndAllStockAsTheyWere) {
  const std::int64_t billId = addMixedBill();
  const Bill before = billRow(billId);
  // The movements are written in line order, tea before rice. The error therefore comes when the
  // tea is already written, and only a rollback of the whole void can bring its stock to 10 again.
  failStockWritesOf(rice);  // after the tea's stock went back

  EXPECT_FALSE(run(repository.voidBill(billId, customers, QStringLiteral("Oops"), std::nullopt)));

  EXPECT_EQ(billRow(billId), before);
  EXPECT_TRUE(movements().empty());
  EXPECT_EQ(stockOf(tea), 10);
  expectMeenaUntouched();
}

// The customer's totals go back in the void's own transaction: a void that cannot take them back stores
// nothing, so its retry does both.
TEST_F(BillRepositoryTest, AFailingCustomerReversalLeavesTheBillUnvoided) {
  const std::int64_t billId = addMixedBill();
  const Bill before = billRow(billId);
  const double stockBefore = stockOf(tea);
  // The trigger stops the update of the customer row, so the bill and stock writes of the same
  // void have to be undone with it.
  failCustomerWrites();

  EXPECT_FALSE(run(repository.voidBill(billId, customers, QStringLiteral("Oops"), std::nullopt)));

  EXPECT_EQ(billRow(billId), before);
  EXPECT_EQ(stockOf(tea), stockBefore);
}

TEST_F(BillRepositoryTest, ABillWithASalesReturnIsNotVoided) {
  const std::int64_t billId = addMixedBill();
  // Takes back one of the two teas, which makes the stock 10 + 1 = 11 and writes one movement.
  // Both figures must be the same after the refused void.
  run(SalesReturnService::submitReturn(db, std::nullopt,
                                       {{.itemId = tea, .itemName = "Tea", .quantity = 1, .lineTotal = 20}}, billId,
                                       QStringLiteral("Cash")));
  const Bill before = billRow(billId);

  // Its returned tea is back already: a void would put it back twice.
  EXPECT_EQ(failureOf(repository.voidBill(billId, customers, QStringLiteral("Wrong bill"), std::nullopt)),
            "This bill has a sales return and cannot be voided");

  // The refusal arrives as an exception with a message for the user, whereas an already voided or
  // unknown bill just gives false.
  EXPECT_EQ(billRow(billId), before);
  EXPECT_EQ(stockOf(tea), 11);
  EXPECT_EQ(movements().size(), 1U);
  expectMeenaUntouched();
}

TEST_F(BillRepositoryTest, OnlyALiveBillCanBeVoided) {
  const std::int64_t live = addMixedBill();
  const std::int64_t moved =
      addBill(at(1), {{.itemId = tea, .name = QStringLiteral("Tea"), .quantity = 1, .total = 20}});
  const Bill movedBill = billRow(moved);
  archiveDirectly(movedBill, lineRows(moved));
  // The lines go before their bill, so no line is left without one in between.
  run(db->deleteWhere(db->billItems(), db->billItems().billId.equals(moved)));
  run(db->deleteWhere(db->bills(), db->bills().id.equals(moved)));

  // Two ways of not being live: the first id exists only in the archive, the second, 100 past the
  // last one used, exists nowhere.
  EXPECT_FALSE(run(repository.voidBill(moved, customers, QString(), std::nullopt)));
  EXPECT_FALSE(run(repository.voidBill(live + 100, customers, QString(), std::nullopt)));
  // Without customer records the void still happens.
  EXPECT_TRUE(run(repository.voidBill(live, nullptr, QString(), std::nullopt)));

  // The archived copy must not have been marked as voided. The two movements below come from the
  // live bill alone, one for its tea and one for its rice.
  EXPECT_EQ(run(db->select(db->archivedBills()).getSingle()).status, std::nullopt);
  expectMeenaUntouched();
  EXPECT_EQ(movements().size(), 2U);
}

TEST_F(BillRepositoryTest, ABillIsReadFromTheLiveTablesFirstThenFromTheArchive) {
  const std::int64_t live = addMixedBill();
  const Bill liveBill = billRow(live);
  const std::vector<BillItem> liveLines = lineRows(live);
  EXPECT_EQ(run(repository.getBillWithItems(live)), (BillWithItems{liveBill, liveLines}));

  // The same id in the archive, with other values: the live bill wins.
  Bill otherBill = liveBill;
  // The total of 999 and the line id of 500 differ from the live values, so the comparison shows
  // which table an answer came from and whether lines of the two were mixed.
  otherBill.totalAmount = 999;
  BillItem otherLine = liveLines.front();
  otherLine.id = 500;
  otherLine.total = 999;
  archiveDirectly(otherBill, {otherLine});
  EXPECT_EQ(run(repository.getBillWithItems(live)), (BillWithItems{liveBill, liveLines}));

  // Gone from the live tables, the archived one comes back as a live row.
  run(db->deleteWhere(db->billItems(), db->billItems().billId.equals(live)));
  run(db->deleteWhere(db->bills(), db->bills().id.equals(live)));
  EXPECT_EQ(run(repository.getBillWithItems(live)), (BillWithItems{otherBill, {otherLine}}));

  EXPECT_EQ(run(repository.getBillWithItems(live + 1)), std::nullopt);
}

TEST_F(BillRepositoryTest, TheHistoryPagesThroughLiveAndArchivedBillsNewestFirst) {
  // Three bills in the same second, one of them archived, and an older and a newer one.
  const std::int64_t older = addBill(at(1), {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 20}});
  std::vector<std::int64_t> sameSecond;
  // Equal times leave only the id to order these three, and the middle one is moved to the
  // archive, so a page has to merge both tables rather than list one after the other.
  for (int i = 0; i < 3; ++i) {
    sameSecond.push_back(addBill(at(2), {{.itemId = tea, .name = QStringLiteral("Tea"), .total = 20}}, std::nullopt,
                                 {.staffId = 7, .staffName = QStringLiteral("Asha")}));
  }
  const std::int64_t newer = addBill(at(3), {{.itemId = rice, .name = QStringLiteral("Rice"), .total = 70}});
  const Bill archived = billRow(sameSecond[1]);
  archiveDirectly(archived, lineRows(sameSecond[1]));
  run(db->deleteWhere(db->billItems(), db->billItems().billId.equals(sameSecond[1])));
  run(db->deleteWhere(db->bills(), db->bills().id.equals(sameSecond[1])));

  std::vector<std::int64_t> ids;
  // Offsets 0, 2 and 4 give pages of 2, 2 and 1 bills. A tie ordered differently from page to page
  // would show as a repeated or missing id.
  for (int offset = 0; offset < 5; offset += 2) {
    for (const Bill& bill : run(repository.getAllBills(2, offset))) ids.push_back(bill.id);
  }
  // Within the same second the higher id comes first, whichever table holds the bill.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{newer, sameSecond[2], sameSecond[1], sameSecond[0], older}));
  EXPECT_EQ(run(repository.getTotalBillCount()), 5);

  // A negative offset is read as 0 and gives the newest bill.
  const std::vector<Bill> first = run(repository.getAllBills(1, -5));
  ASSERT_EQ(first.size(), 1U);
  EXPECT_EQ(first.front().id, newer);

  // Summary rows carry the staff name but not the staff id.
  const std::vector<Bill> page = run(repository.getAllBills(1, 2));
  ASSERT_EQ(page.size(), 1U);
  EXPECT_EQ(page.front().staffName, QStringLiteral("Asha"));
  EXPECT_EQ(page.front().staffId, std::nullopt);
  EXPECT_EQ(page.front().totalAmount, 20);
}

TEST_F(BillRepositoryTest, ChangingTheCustomerWritesOnlyTheCustomerAndTheModifiedMark) {
  const std::int64_t billId = addMixedBill();
  Bill expected = billRow(billId);
  clock->setNow(at(5, 12));

  // The blank name and the empty phone are stored as null, not as empty text, and the edit still
  // counts as a modification.
  EXPECT_TRUE(run(repository.updateBillCustomerInfo(billId, std::nullopt, QStringLiteral("  "), QString())));

  expected.customerName = std::nullopt;
  expected.customerPhone = std::nullopt;
  expected.customerId = std::nullopt;
  expected.isModified = true;
  expected.modifiedAt = at(5, 12);
  EXPECT_EQ(billRow(billId), expected);

  // Spaces around the name and phone are cut off. The clock has not moved, so modifiedAt stays as
  // expected from the first edit.
  EXPECT_TRUE(run(repository.updateBillCustomerInfo(billId, 9, QStringLiteral(" Ravi "), QStringLiteral(" 98400 "))));
  expected.customerName = QStringLiteral("Ravi");
  expected.customerPhone = QStringLiteral("98400");
  expected.customerId = 9;
  EXPECT_EQ(billRow(billId), expected);

  // An archived or unknown bill is not written.
  const Bill archived = billRow(billId);
  archiveDirectly(archived, {});
  run(db->deleteWhere(db->bills(), db->bills().id.equals(billId)));
  // The edit reports false and the archived copy keeps the name Ravi, so the update does not fall
  // through to the archive as reading does.
  EXPECT_FALSE(run(repository.updateBillCustomerInfo(billId, 1, QStringLiteral("X"), QStringLiteral("1"))));
  EXPECT_EQ(run(db->select(db->archivedBills()).getSingle()).customerName, QStringLiteral("Ravi"));
}

TEST_F(BillRepositoryTest, EveryOperationGivesItsNeutralValueWhenTheDatabaseFails) {
  const std::int64_t billId = addMixedBill();
  // TearDown closes the database again, so close() has to bear a second call.
  run(db->close());

  // Failures of the database do not leave the repository as exceptions: a caller sees the same
  // null, empty list, 0 or false as for a bill that is not there.
  EXPECT_EQ(run(repository.getBillWithItems(billId)), std::nullopt);
  EXPECT_TRUE(run(repository.getAllBills(100, 0)).empty());
  EXPECT_EQ(run(repository.getTotalBillCount()), 0);
  EXPECT_FALSE(run(repository.voidBill(billId, customers, QString(), std::nullopt)));
  EXPECT_FALSE(run(repository.updateBillCustomerInfo(billId, 1, QStringLiteral("X"), QStringLiteral("1"))));
}

}  // namespace
}  // namespace morvado::testing
