/*
 * Exercises the service that refunds bill lines, at two levels. The first tests call the refund
 * arithmetic alone on bills built in memory; the others submit returns against a stored bill and
 * compare the return rows, stock movements and stock levels before and after. The database tests
 * share one bill, and since a bill accepts a single return, a test that needs several successful
 * returns creates a new bill for each. Refused and failed returns are checked for leaving no trace
 * in the tables or the stock.
 */
#include "billing/bill_store_fixture.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "features/billing/data/sales_return_service.h"
#include "features/inventory/data/stock_movement_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvado::testing {
namespace {

// One sum for refundForLine. The line being returned is the first of lineTotals; any others only
// add to the sum that the bill total is compared with.
struct RefundCase {
  // Becomes the suffix of the test's name, so it has to be unique within the list and made of
  // letters, digits or underscores.
  const char* name;
  double billTotal;
  std::vector<double> lineTotals;
  // Applies to the first line only; the other lines keep a quantity of 1.
  double soldQuantity;
  double returnedQuantity;
  double refund;
};

class RefundForLineTest : public ::testing::TestWithParam<RefundCase> {};

TEST_P(RefundForLineTest, RefundsTheLinesShareAfterTheBillDiscount) {
  const RefundCase& c = GetParam();
  std::vector<BillItem> lines;
  for (double total : c.lineTotals) lines.push_back(BillItem{.quantity = 1, .total = total});
  // front() needs an element, so each case must give at least one line total.
  lines.front().quantity = c.soldQuantity;
  const Bill bill{.totalAmount = c.billTotal};
  EXPECT_DOUBLE_EQ(SalesReturnService::refundForLine(bill, lines, lines.front(), c.returnedQuantity), c.refund);
}

// With lines of 60 and 40 billed at 90, the first line is worth 60 * 90 / 100 = 54. A bill total
// of 120 does not raise the refund above the line's own 60. For weighed goods, 90 for 1.5 sold is
// 60 a unit, so 0.5 refunds 30. A third of 10 is rounded to 3.33, and a sold quantity of 0 refunds
// 0 instead of dividing by it.
INSTANTIATE_TEST_SUITE_P(Cases, RefundForLineTest,
                         ::testing::Values(RefundCase{"BillDiscountSpreadOverTheLines", 90, {60, 40}, 1, 1, 54},
                                           RefundCase{"TotalAboveTheLinesRefundsTheLineShare", 120, {60, 40}, 1, 1, 60},
                                           RefundCase{"HalfOfTwo", 30, {30}, 2, 1, 15},
                                           RefundCase{"HalfAKiloOfOneAndAHalf", 135, {90, 45}, 1.5, 0.5, 30},
                                           RefundCase{"RoundedToCents", 10, {10}, 3, 1, 3.33},
                                           RefundCase{"NothingReturned", 30, {30}, 2, 0, 0},
                                           RefundCase{"NothingSold", 30, {30}, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<RefundCase>& info) { return std::string(info.param.name); });

// The members are public because the refused cases further down build their lines from outside the
// class, through a const reference. Initializers run in declaration order, so the items have to
// stay above the bill that uses their ids.
class SalesReturnServiceTest : public BillStoreTest {
 public:
  // The second argument is the opening stock. Adding the bill does not lower it, so one returned
  // tea takes the stock from 10 to 11.
  std::int64_t tea = addItem(QStringLiteral("Tea"), 10);
  std::int64_t rice = addItem(QStringLiteral("Rice"), 20);
  std::int64_t dal = addItem(QStringLiteral("Toor Dal"), 5);

  // Two teas at 18 % tax, rice sold as one 0.5 kg pack, 1.5 kg of loose dal and a typed line.
  std::int64_t billId =
      addBill(QDateTime(QDate(2026, 3, 2), QTime(10, 0)),
              {{.itemId = tea, .name = QStringLiteral("Tea"), .quantity = 2, .total = 236, .taxPercent = 18},
               {.itemId = rice, .name = QStringLiteral("Rice 500 g"), .quantity = 1, .total = 35, .stockQty = 0.5},
               {.itemId = dal, .name = QStringLiteral("Toor Dal"), .quantity = 1.5, .total = 180},
               {.itemId = std::nullopt, .name = QStringLiteral("Packing"), .total = 5}});

  // Reads billId at the moment of the call, so a test can point it at another bill first. Without
  // a number plan the return is stored with no credit note number.
  Task<std::int64_t> submit(std::vector<SalesReturnLineInput> lines,
                            std::optional<GstNumberPlan> creditNote = std::nullopt) {
    return SalesReturnService::submitReturn(db, std::move(creditNote), std::move(lines), billId,
                                            QStringLiteral("UPI"));
  }

  // The bill sold two teas for 236, so one is worth 118, of which 18 is the tax at 18 %.
  SalesReturnLineInput teaLine(double quantity) const {
    return {.itemId = tea,
            .itemName = QStringLiteral("Tea"),
            .quantity = quantity,
            .lineTotal = 118 * quantity,
            .taxPercent = 18};
  }
  // 180 for 1.5 kg makes 120 a kilogram. No tax rate is set, so dal adds nothing to the refunded
  // tax.
  SalesReturnLineInput dalLine(double quantity) const {
    return {.itemId = dal, .itemName = QStringLiteral("Toor Dal"), .quantity = quantity, .lineTotal = 120 * quantity};
  }
  // The stock quantity is a separate argument because a pack is counted as one but moves 0.5 kg of
  // stock; a test can make the two disagree.
  SalesReturnLineInput riceLine(double quantity, double stockQty) const {
    return {.itemId = rice,
            .itemName = QStringLiteral("Rice 500 g"),
            .quantity = quantity,
            .lineTotal = 35 * quantity,
            .stockQty = stockQty};
  }

  // Everything a return writes, to see that a refused one wrote nothing.
  std::vector<std::int64_t> writtenCounts() {
    return {count("sales_returns"), count("sales_return_items"), count("stock_movements")};
  }
  // The order is tea, rice, dal; the expected lists in the tests rely on it.
  std::vector<double> stocks() { return {stockOf(tea), stockOf(rice), stockOf(dal)}; }
};

TEST_F(SalesReturnServiceTest, AReturnRecordsItsLinesAndPutsTheirStockBackInTheirUnits) {
  EXPECT_FALSE(run(SalesReturnService::hasReturnForBill(db, billId)));

  // The document date, 2 March 2026, falls in the financial year that began in April 2025, which
  // is why the expected number carries 2025-26.
  const std::int64_t returnId =
      run(submit({teaLine(1), riceLine(1, 0.5), dalLine(0.5)},
                 GstNumberPlan{.kind = GstDocumentKind::creditNote, .prefix = QStringLiteral("CN"),
                               .today = QDate(2026, 3, 2)}));

  const SalesReturn header = run(db->select(db->salesReturns()).getSingle());
  EXPECT_EQ(header.id, returnId);
  EXPECT_EQ(header.originalBillId, billId);
  // One tea at 118, one pack at 35 and half a kilogram of dal at 60.
  EXPECT_DOUBLE_EQ(header.refundTotal, 213);
  EXPECT_DOUBLE_EQ(header.refundTax, 18);  // only the tea carries tax
  EXPECT_EQ(header.paymentMode, QStringLiteral("UPI"));
  EXPECT_EQ(header.notes, std::nullopt);
  EXPECT_EQ(header.creditNoteNo, QStringLiteral("CN/2025-26/0001"));

  const auto& items = db->salesReturnItems();
  // Sorting by id makes the indexes below follow the order in which the lines were submitted: tea,
  // rice, dal.
  const std::vector<SalesReturnItem> lines = run(db->select(items).orderBy({items.id.asc()}).get());
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[2].itemId, dal);
  EXPECT_EQ(lines[2].quantity, 0.5);
  EXPECT_EQ(lines[2].lineTotal, 60);
  EXPECT_EQ(lines[0].taxPercent, 18);
  for (const SalesReturnItem& line : lines) EXPECT_EQ(line.returnId, returnId);

  // The preset line gives back its stock units, the dal half a kilogram.
  const std::vector<StockMovement> moves = movements();
  ASSERT_EQ(moves.size(), 3U);
  for (const StockMovement& move : moves) {
    EXPECT_EQ(move.type, StockMovementType(StockMovementType::saleReturn).storageCode());
    EXPECT_EQ(move.refId, returnId);
    EXPECT_EQ(move.note, std::nullopt);
    EXPECT_EQ(move.staffName, std::nullopt);
  }
  // 10 + 1 tea, 20 + 0.5 kg of rice and 5 + 0.5 kg of dal.
  EXPECT_EQ(stocks(), (std::vector<double>{11, 20.5, 5.5}));
  EXPECT_TRUE(run(SalesReturnService::hasReturnForBill(db, billId)));
  EXPECT_EQ(orphanRows(), 0);
}

// A credit note takes back the tax the bill stored, not the tax worked out again from the refund: 1000.02 at 12 %
// inside holds 107.145 of tax, stored as 107.15, while the tax inside a refund of 1000.02 rounds the taxable value
// up and leaves 107.14. Half of two such units takes back half the stored 214.29, rounded once: 107.15.
TEST_F(SalesReturnServiceTest, ARefundTakesBackTheBillsOwnStoredTax) {
  struct Case {
    double sold;
    double returned;
    // Kept as text and parsed into Money, so the expected amount does not pass through a double.
    const char* refundTax;
  };
  for (const Case& c : {Case{1, 1, "107.15"}, Case{2, 2, "214.29"}, Case{2, 1, "107.15"}}) {
    // A new item and a new bill for each case, since a second return of the same bill would be
    // refused.
    const std::int64_t cloth = addItem(QStringLiteral("Cloth"), 10);
    const double total = 1000.02 * c.sold;
    const std::int64_t bill = addBill(
        QDateTime(QDate(2026, 3, 2), QTime(11, 0)),
        {{.itemId = cloth, .name = QStringLiteral("Cloth"), .quantity = c.sold, .total = total, .taxPercent = 12}},
        std::nullopt, {.taxAmount = c.sold == 1 ? 107.15 : 214.29});
    // The bill and its lines are read back from the database, so the refund is worked out from the
    // stored values.
    const Bill row = billRow(bill);
    const std::vector<BillItem> lines = lineRows(bill);
    const double refund = SalesReturnService::refundForLine(row, lines, lines.front(), c.returned);
    const std::int64_t returnId = run(SalesReturnService::submitReturn(
        db, std::nullopt,
        {{.itemId = cloth, .itemName = QStringLiteral("Cloth"), .quantity = c.returned, .lineTotal = refund,
          .taxPercent = 12}},
        bill, QStringLiteral("Cash")));
    const auto& returns = db->salesReturns();
    // Returns from earlier passes of the loop are still in the table, so the row is picked by its
    // id.
    const SalesReturn header = run(db->select(returns).where(returns.id.equals(returnId)).getSingle());
    // Both sides are compared as Money, which keeps binary fractions of the double out of the
    // result. The streamed quantities tell which case failed.
    EXPECT_EQ(Money::fromRupees(header.refundTax), *Money::parse(c.refundTax)) << c.sold << " " << c.returned;
  }
}

// A part of several lines takes back each one's share of the tax in proportion, added up and rounded once: one of
// three units of three lines that each hold 0.10 of tax is a third of 0.30, 0.10; rounded line by line it came to
// three times 0.03.
TEST_F(SalesReturnServiceTest, APartialReturnOfSeveralLinesRoundsItsTaxOnce) {
  std::vector<LineSpec> sold;
  std::vector<std::int64_t> items;
  for (const char* name : {"Pencil", "Eraser", "Sharpener"}) {
    items.push_back(addItem(QString::fromLatin1(name), 10));
    // Each line is 2.10 with 5 % tax inside, which is 2.10 * 5 / 105 = 0.10; the three together
    // give the 0.30 stored on the bill.
    sold.push_back({.itemId = items.back(), .name = QString::fromLatin1(name), .quantity = 3, .total = 2.1,
                    .taxPercent = 5});
  }
  const std::int64_t bill = addBill(QDateTime(QDate(2026, 3, 2), QTime(12, 0)), sold, std::nullopt, {.taxAmount = 0.3});
  const Bill row = billRow(bill);
  const std::vector<BillItem> lines = lineRows(bill);
  std::vector<SalesReturnLineInput> returned;
  for (const BillItem& line : lines) {
    // billLineId ties the returned line to the exact row it was sold on. Reading itemId without a
    // check is fine here because each line of this bill was sold with an item.
    returned.push_back({.itemId = *line.itemId, .billLineId = line.id, .itemName = line.itemName, .quantity = 1,
                        .lineTotal = SalesReturnService::refundForLine(row, lines, line, 1), .taxPercent = 5});
  }
  const std::int64_t returnId =
      run(SalesReturnService::submitReturn(db, std::nullopt, std::move(returned), bill, QStringLiteral("Cash")));
  const auto& returns = db->salesReturns();
  const SalesReturn header = run(db->select(returns).where(returns.id.equals(returnId)).getSingle());
  // One unit of each line is 0.70, and three of them make 210 paise.
  EXPECT_EQ(Money::fromRupees(header.refundTotal), Money::fromPaise(210));
  EXPECT_EQ(Money::fromRupees(header.refundTax), Money::fromPaise(10));
}

TEST_F(SalesReturnServiceTest, WithoutACreditNoteNumberNoneIsStored) {
  // 1.5 kg is all the dal the bill sold: returning exactly the sold quantity is accepted.
  run(submit({dalLine(1.5)}));
  EXPECT_EQ(run(db->select(db->salesReturns()).getSingle()).creditNoteNo, std::nullopt);
}

// A return that must be refused, with the exact message expected.
struct RefusedCase {
  const char* name;
  // A function and not a ready list, because the item ids exist only once the fixture has filled
  // the database. A plain function pointer accepts only lambdas that capture nothing, so they get
  // the fixture as an argument.
  std::vector<SalesReturnLineInput> (*lines)(const SalesReturnServiceTest&);
  const char* error;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second test base.
class RefusedReturnTest : public SalesReturnServiceTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedReturnTest, ARefusedReturnWritesNothing) {
  const std::vector<std::int64_t> counts = writtenCounts();
  const std::vector<double> stock = stocks();

  // failureOf turns the failure into its message and answers "no error" when the return goes
  // through, so an accepted return fails here too.
  EXPECT_EQ(failureOf(submit(GetParam().lines(*this))), GetParam().error);

  EXPECT_EQ(writtenCounts(), counts);
  EXPECT_EQ(stocks(), stock);
  EXPECT_FALSE(run(SalesReturnService::hasReturnForBill(db, billId)));
}

// The limits come from the shared bill: 2 teas, 1.5 kg of dal and one rice pack worth 0.5 kg of
// stock. The rice case stays within the sold count of 1 and exceeds only the stock units, 2
// against 0.5, so both quantities have to be checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReturnTest,
    ::testing::Values(
        RefusedCase{"NoLines", [](const SalesReturnServiceTest&) { return std::vector<SalesReturnLineInput>{}; },
                    "At least one return line is required"},
        RefusedCase{"MoreThanSold", [](const SalesReturnServiceTest& t) { return std::vector{t.teaLine(3)}; },
                    "Cannot return more of Tea than the bill sold"},
        RefusedCase{"MoreOfAWeighedItemThanSold",
                    [](const SalesReturnServiceTest& t) { return std::vector{t.dalLine(1.6)}; },
                    "Cannot return more of Toor Dal than the bill sold"},
        RefusedCase{"TwoLinesOfOneItemTogetherMoreThanSold",
                    [](const SalesReturnServiceTest& t) {
                      // Each line alone fits within the 1.5 kg sold, but together they ask for
                      // 1.75, so the quantities of an item must be added up before they are
                      // compared.
                      return std::vector{t.dalLine(1), t.dalLine(0.75)};
                    },
                    "Cannot return more of Toor Dal than the bill sold"},
        RefusedCase{"MoreStockUnitsThanSold",
                    [](const SalesReturnServiceTest& t) { return std::vector{t.riceLine(1, 2)}; },
                    "Cannot return more of Rice 500 g than the bill sold"},
        RefusedCase{"AnItemTheBillDidNotSell",
                    [](const SalesReturnServiceTest& t) {
                      SalesReturnLineInput other = t.teaLine(1);
                      // An id the bill has no line for. The message names Coffee, so the name
                      // comes from the submitted line.
                      other.itemId = t.tea + 100;
                      other.itemName = QStringLiteral("Coffee");
                      return std::vector{other};
                    },
                    "Cannot return more of Coffee than the bill sold"},
        RefusedCase{"NothingReturned", [](const SalesReturnServiceTest& t) { return std::vector{t.teaLine(0)}; },
                    "Return quantities must be above zero"},
        RefusedCase{"ANegativeQuantity",
                    [](const SalesReturnServiceTest& t) {
                      // The tea line is valid by itself; one bad line refuses the whole return.
                      return std::vector{t.teaLine(1), t.dalLine(-1)};
                    },
                    "Return quantities must be above zero"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SalesReturnServiceTest, ASecondReturnOfTheSameBillIsRefused) {
  run(submit({teaLine(1)}));
  const std::vector<std::int64_t> counts = writtenCounts();

  // The bill sold two teas and only one came back, so it is not the quantity that refuses this:
  // one return closes the bill, even a partial one.
  EXPECT_EQ(failureOf(submit({teaLine(1)})), "This bill already has a return");

  EXPECT_EQ(writtenCounts(), counts);
  EXPECT_EQ(stockOf(tea), 11);
}

TEST_F(SalesReturnServiceTest, TwoSubmitsPressedTogetherRecordOneReturn) {
  std::vector<std::string> outcomes;
  // Keeps a failure from escaping the spawned task by recording its message. The task and the
  // target are parameters, which live as long as the coroutine does, and the lambda captures
  // nothing.
  auto note = [](Task<std::int64_t> saving, std::vector<std::string>* into) -> Task<void> {
    try {
      co_await std::move(saving);
      into->push_back("saved");
    } catch (const std::exception& error) {
      into->push_back(error.what());
    }
  };
  // Both submits are started before either is waited for, so the check for an earlier return has
  // to hold while another one is being saved.
  spawn(note(submit({teaLine(2)}), &outcomes));
  spawn(note(submit({teaLine(2)}), &outcomes));
  ASSERT_EVENTUALLY(outcomes.size() == 2);

  // Either submit may finish first, so the outcomes are sorted before they are compared.
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"This bill already has a return", "saved"}));
  EXPECT_EQ(count("sales_returns"), 1);
  // 10 + 2; had both gone through, it would be 14.
  EXPECT_EQ(stockOf(tea), 12);
}

TEST_F(SalesReturnServiceTest, AVoidedOrUnknownBillCannotBeReturned) {
  run(db->update(db->bills(), BillsCompanion{.status = QStringLiteral("voided")}, db->bills().id.equals(billId)));
  EXPECT_EQ(failureOf(submit({teaLine(1)})), "A voided bill cannot be returned");
  // Moves on to an id that no bill has; submit picks up the new value on its next call.
  billId += 100;
  EXPECT_EQ(failureOf(submit({teaLine(1)})), "This bill was not found");
  EXPECT_EQ(writtenCounts(), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(SalesReturnServiceTest, AnArchivedBillIsReturnedAgainstItsArchivedLines) {
  // The bill and its lines are copied to the archive before the live rows are deleted, because the
  // copies are made from those rows. The lines are deleted ahead of the bill they refer to.
  const Bill bill = billRow(billId);
  run(db->insert(db->archivedBills(), archivedBillCompanionFromBill(bill)));
  for (const BillItem& line : lineRows(billId)) {
    run(db->insert(db->archivedBillItems(), archivedBillItemCompanionFromBillItem(line)));
  }
  run(db->deleteWhere(db->billItems(), db->billItems().billId.equals(billId)));
  run(db->deleteWhere(db->bills(), db->bills().id.equals(billId)));

  // The sold limit of 1.5 kg must now come from the archived lines. A refusal does not use up the
  // bill's one return, so the next submit still succeeds.
  EXPECT_EQ(failureOf(submit({dalLine(2)})), "Cannot return more of Toor Dal than the bill sold");
  EXPECT_EQ(failureOf(submit({dalLine(1.5)})), "no error");
  EXPECT_EQ(stockOf(dal), 6.5);
}

TEST_F(SalesReturnServiceTest, AFailingStockWriteRollsTheWholeReturnBack) {
  failStockWritesOf(dal);  // after the tea's stock went back

  EXPECT_THAT(failureOf(submit({teaLine(1), dalLine(1)})), ::testing::HasSubstr("stock write failed"));

  // The return, its lines and the stock must share one transaction: the tea, already back at 11
  // when the dal fails, has to be 10 again.
  EXPECT_EQ(writtenCounts(), (std::vector<std::int64_t>{0, 0, 0}));
  EXPECT_EQ(stocks(), (std::vector<double>{10, 20, 5}));
}

}  // namespace
}  // namespace morvado::testing
