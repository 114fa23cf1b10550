/*
 * Drives the writer that turns a cart and its checkout fields into a stored bill, and checks the
 * rows it leaves in the bill, line and stock tables. A bill, its lines, its stock movements and
 * its numbers are written together or not at all, which the tests show by making one write fail
 * and then selling again. Numbers continue from the stored bills and not from the preferences, so
 * the order of the sales within a test decides the numbers expected. Later tests follow stored
 * bills through customer totals, returns, voids and archiving, where stock and spend must come
 * back to what they were.
 */
#include "billing/checkout_fixture.h"
#include "billing/valid_gstin.h"
#include "core/database/generated/shifts_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/checkout_customer.h"
#include "features/billing/data/held_bills_repository.h"
#include "domain/gst_identification_number.h"
#include "features/billing/data/sales_return_service.h"
#include "features/inventory/data/stock_movement_type.h"
#include "support/money_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace morvado::testing {
namespace {

using ::testing::HasSubstr;

// A valid GSTIN of the state whose code it starts with.
const GstBillSettings kGstOn{.invoicingEnabled = true,
                             .invoicePrefix = QStringLiteral("INV"),
                             .shopGstin = gstinOf(QStringLiteral("33AAAAA0000A1Z"))};

class CheckoutBillWriterTest : public CheckoutTest {
 protected:
  // Three teas (their recipe takes milk and sugar), rice as two 0.5 kg packs, and a typed packing charge.
  BillingState threeLineCart() {
    // A copy of the catalogue's rice with the pack's own name and price. It keeps the rice's id,
    // which is why selling packs takes stock from the rice.
    Item pack = item(rice);
    pack.name = QStringLiteral("Rice (0.5 kg)");
    pack.price = 40;
    pack.costPrice = 30;  // a preset line's cost is per pack
    // Two packs of 0.5 kg take 1 kg from stock, although the line shows a quantity of 2.
    return {.items = {line(tea, 3), CartItem{.item = pack, .quantity = 2, .presetQuantity = 0.5},
                      typedLine(QStringLiteral("Packing"), 5)},
            .discount = rs("8"),
            .orderType = OrderType::dineIn};
  }
  double stock(std::int64_t itemId) { return item(itemId).stockQty; }
  // Changes the price in the cart's copy alone; the catalogue keeps its own. withTax does the same
  // for the rate.
  CartItem withPrice(double price) {
    CartItem tea1 = line(tea, 1);
    tea1.item.price = price;
    return tea1;
  }
  CartItem withTax(double rate) {
    CartItem tea1 = line(tea, 1);
    tea1.item.taxPercent = rate;
    return tea1;
  }
};

TEST_F(CheckoutBillWriterTest, AThreeLineCartIsStoredWithItsLinesItsStockAndItsNumbers) {
  // The recipe amounts are for one tea, so three teas take 0.3 of milk and 0.06 of sugar.
  addIngredient(tea, milk, 0.1);
  addIngredient(tea, sugar, 0.02);
  Customer business = customer(asha);
  // The customer's GSTIN is stored in lower case with a space before it, and the address has
  // spaces at both ends. The bill must hold both trimmed and the GSTIN in capitals.
  business.gstin = QStringLiteral(" ") + gstinOf(QStringLiteral("29ABCDE1234F1Z")).toLower();
  business.address = QStringLiteral(" 4 MG Road, Bengaluru ");
  await(customers().update(business));
  const BillingState cart = threeLineCart();
  const CheckoutFields fields{.paymentMode = QStringLiteral("UPI"),
                              .customerId = asha,
                              .customerName = QStringLiteral("Asha"),
                              .customerPhone = QStringLiteral("98400 12345"),
                              .staffId = 3,
                              .staffName = QStringLiteral("Ravi"),
                              .shiftId = 9,
                              .tableLabel = QStringLiteral("T1 + T4"),
                              .pointsEarned = 1,
                              .pointsRedeemed = 2,
                              .gst = kGstOn};

  const std::optional<BillWithItems> stored = await(checkOut(cart, fields));

  ASSERT_TRUE(stored);
  // Just the id is taken from the stored bill; the other fields are stated from the cart, the
  // fields and the customer. The place of supply, 29, is the first two digits of the customer's
  // GSTIN and not the shop's 33. A field the writer leaves out or adds makes the comparison fail.
  const Bill expected{.id = stored->bill.id,
                      .billDateTime = clock->now(),
                      .totalAmount = cart.total().rupees(),
                      .taxAmount = cart.taxAmount().rupees(),
                      .discountAmount = cart.totalDiscount().rupees(),
                      .paymentMode = QStringLiteral("UPI"),
                      .customerName = QStringLiteral("Asha"),
                      .customerPhone = QStringLiteral("98400 12345"),
                      .customerId = asha,
                      .billNumber = 1,
                      .staffId = 3,
                      .staffName = QStringLiteral("Ravi"),
                      .shiftId = 9,
                      .orderType = QStringLiteral("dine_in"),
                      .tableLabel = QStringLiteral("T1 + T4"),
                      .loyaltyPointsEarned = 1,
                      .loyaltyPointsRedeemed = 2,
                      .customerGstin = gstinOf(QStringLiteral("29ABCDE1234F1Z")),
                      .placeOfSupply = QStringLiteral("29"),
                      .invoiceNo = QStringLiteral("INV/2025-26/0001"),
                      .customerAddress = QStringLiteral("4 MG Road, Bengaluru")};
  // The returned bill and the row read back are compared separately, so a value that is right in
  // memory but stored differently is caught.
  EXPECT_EQ(stored->bill, expected);
  EXPECT_EQ(billRow(expected.id), expected);
  EXPECT_EQ(cart.total(), rs("140"));  // 63 + 80 + 5 less the discount of 8

  // In cart order, each in the unit it was sold in; the typed line has no item and the preset line counts its
  // stock units.
  const std::vector<BillItem> lines = lineRows(expected.id);
  EXPECT_EQ(stored->items, lines);
  ASSERT_EQ(lines.size(), 3U);
  // 3 at 20 is 60, and 5 percent tax brings the line to 63. The price on the row stays without
  // tax.
  EXPECT_EQ(lines[0], (BillItem{.id = lines[0].id, .billId = expected.id, .itemId = tea, .itemName = "Tea",
                                .itemPrice = 20, .taxPercent = 5, .hsnCode = QStringLiteral("0902"), .quantity = 3,
                                .total = 63, .sellUnit = QStringLiteral("NOS")}));
  // Quantity, price and cost count packs, while stockQty counts kilograms: 2 times 0.5 is 1. A
  // later return needs both.
  EXPECT_EQ(lines[1], (BillItem{.id = lines[1].id, .billId = expected.id, .itemId = rice,
                                .itemName = "Rice (0.5 kg)", .itemPrice = 40, .quantity = 2, .total = 80,
                                .costPrice = 30.0, .stockQty = 1.0, .sellUnit = QStringLiteral("KGS")}));
  // A typed line has no item, cost or unit, and it moves no stock.
  EXPECT_EQ(lines[2], (BillItem{.id = lines[2].id, .billId = expected.id, .itemName = "Packing", .itemPrice = 5,
                                .quantity = 1, .total = 5}));

  // One sale per catalogue line, the recipe's ingredients with the tea.
  struct Move {
    std::int64_t itemId;
    double change;
    std::optional<QString> note;
  };
  // The order matters too: an item comes first, then its ingredients, then the next line. The
  // ingredients carry a note naming the dish, and the packing charge is absent because it has no
  // stock.
  const std::vector<Move> expectedMoves = {
      {tea, -3, std::nullopt}, {milk, -0.3, "For Tea"}, {sugar, -0.06, "For Tea"}, {rice, -1, std::nullopt}};
  const std::vector<StockMovement> moves = movements();
  ASSERT_EQ(moves.size(), expectedMoves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(moves[i].itemId, expectedMoves[i].itemId);
    // Amounts such as 3 times 0.1 are not exact in a double, so changes and ingredient stocks are
    // compared with a small tolerance.
    EXPECT_DOUBLE_EQ(moves[i].change, expectedMoves[i].change);
    EXPECT_EQ(moves[i].note, expectedMoves[i].note);
    EXPECT_EQ(moves[i].type, StockMovementType(StockMovementType::sale).storageCode());
    EXPECT_EQ(moves[i].refId, expected.id);
    EXPECT_EQ(moves[i].staffName, QStringLiteral("Ravi"));
  }
  // The stocks began at 50 teas, 10 of milk, 5 of sugar and 20 of rice.
  EXPECT_EQ(stock(tea), 47);
  EXPECT_DOUBLE_EQ(stock(milk), 9.7);
  EXPECT_DOUBLE_EQ(stock(sugar), 4.94);
  EXPECT_EQ(stock(rice), 19);

  // The follow-ups of the register: purchase, then points.
  await(recordBillForCustomer(customers(), stored->bill));
  await(customers().adjustLoyaltyPoints(asha, 1, 2));
  const Customer after = customer(asha);
  // Asha had spent 100 before, and this bill adds 140. One point earned and two redeemed leave her
  // one fewer than she had.
  EXPECT_EQ(after.totalSpend, 240);
  EXPECT_EQ(after.visitCount, 2);
  EXPECT_EQ(after.loyaltyPoints, 3);

  // The next numbers come from the stored bills: the preferences file is not written on the bill's path. A
  // counter bill without a customer gets the shop's state.
  EXPECT_EQ(storedInt(QStringLiteral("bill_number_counter")), std::nullopt);
  EXPECT_EQ(storedInt(QStringLiteral("gst_series_inv_2025-26")), std::nullopt);
  const std::optional<BillWithItems> next =
      await(checkOut({.items = {line(tea, 1)}}, {.paymentMode = QStringLiteral("Cash"), .gst = kGstOn}));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->bill.billNumber, 2);
  EXPECT_EQ(next->bill.invoiceNo, QStringLiteral("INV/2025-26/0002"));
  EXPECT_EQ(next->bill.placeOfSupply, QStringLiteral("33"));
  EXPECT_EQ(next->bill.customerGstin, std::nullopt);
  EXPECT_EQ(next->bill.orderType, std::nullopt);
}

TEST_F(CheckoutBillWriterTest, AFailureInsideTheTransactionLeavesNoRowAndConsumesNoNumber) {
  // With milk in the recipe, the tea moves two stocks before the rice fails, so there is something
  // to undo.
  addIngredient(tea, milk, 0.1);
  failStockWritesOf(rice);  // after the tea and its milk were moved
  const CheckoutFields fields{.paymentMode = QStringLiteral("Cash"), .customerId = asha, .gst = kGstOn};

  EXPECT_THAT(failureOf(threeLineCart(), fields), HasSubstr("disk full"));

  EXPECT_EQ(count("bills"), 0);
  EXPECT_EQ(count("bill_items"), 0);
  EXPECT_EQ(count("stock_movements"), 0);
  // The tea and the milk are back at their starting amounts, although their writes came before the
  // one that failed.
  EXPECT_EQ(stock(tea), 50);
  EXPECT_EQ(stock(milk), 10);
  // The mark that a checkout is running must be cleared on failure too, or the next press would be
  // turned away.
  EXPECT_FALSE(writer()->isRunning());

  stopFailing();
  const std::optional<BillWithItems> stored = await(checkOut(threeLineCart(), fields));
  ASSERT_TRUE(stored);
  // The failed attempt used up neither the bill number nor the invoice number, so the series has
  // no gap.
  EXPECT_EQ(stored->bill.billNumber, 1);
  EXPECT_EQ(stored->bill.invoiceNo, QStringLiteral("INV/2025-26/0001"));
}

TEST_F(CheckoutBillWriterTest, BadInputIsRefusedWithItsReasonAndWritesNothing) {
  struct Case {
    const char* what;
    BillingState cart;
    CheckoutFields fields;
    std::string reason;
  };
  // A cart line can outlive its item. No catalogue row has this id, so the sale cannot take its
  // stock.
  const CartItem ghost{.item = Item{.id = 999, .name = QStringLiteral("Ghost")}, .quantity = 1};
  // Several cases sit just past a limit. One tea comes to 21 with tax, so a discount of 21.50 is
  // refused. The prefix MORVADO-STORE gives a number of 23 characters, even with the year
  // shortened to 2526, against the 16 allowed. The infinite values need a check of their own, and
  // their message says "not a number" where a value that is too large names the limit.
  const std::vector<Case> cases = {
      {"empty cart", {}, {.paymentMode = "Cash"}, "The cart is empty"},
      {"item gone from the catalogue", {.items = {line(tea, 1), ghost}}, {.paymentMode = "Cash"},
       "Ghost is no longer in the catalogue"},
      {"negative quantity", {.items = {line(tea, -1)}}, {.paymentMode = "Cash"},
       "The quantity of Tea must be above zero"},
      {"zero preset quantity", {.items = {CartItem{.item = item(rice), .quantity = 1, .presetQuantity = 0}}},
       {.paymentMode = "Cash"}, "The quantity of Rice must be above zero"},
      {"discount above the total", {.items = {line(tea, 1)}, .discount = rs("21.50")}, {.paymentMode = "Cash"},
       "The discount is more than the bill's items total"},
      {"negative discount", {.items = {line(tea, 1)}, .discount = rs("-5")}, {.paymentMode = "Cash"},
       "The discount cannot be below zero"},
      {"a price beyond any sale", {.items = {withPrice(1e308)}}, {.paymentMode = "Cash"},
       "The price of Tea cannot be more than 99,999,999.99"},
      {"an infinite price", {.items = {withPrice(std::numeric_limits<double>::infinity())}}, {.paymentMode = "Cash"},
       "The price of Tea is not a number"},
      {"a negative price", {.items = {withPrice(-5)}}, {.paymentMode = "Cash"}, "The price of Tea cannot be below zero"},
      {"a quantity beyond any sale", {.items = {line(tea, 1e307)}}, {.paymentMode = "Cash"},
       "The quantity of Tea cannot be more than 100,000"},
      {"an infinite quantity", {.items = {line(tea, std::numeric_limits<double>::infinity())}}, {.paymentMode = "Cash"},
       "The quantity of Tea is not a number"},
      {"a tax rate above 100", {.items = {withTax(120)}}, {.paymentMode = "Cash"},
       "The tax rate of Tea must be between 0 and 100"},
      // More decimals than the register keeps would store a row that says another amount than the bill.
      {"a price of a tenth of a paisa", {.items = {withPrice(10.555)}}, {.paymentMode = "Cash"},
       "The price of Tea can have at most two decimals"},
      {"a quantity of a ten-thousandth", {.items = {line(tea, 1.0005)}}, {.paymentMode = "Cash"},
       "The quantity of Tea can have at most three decimals"},
      {"a tax rate of three decimals", {.items = {withTax(18.555)}}, {.paymentMode = "Cash"},
       "The tax rate of Tea can have at most two decimals"},
      {"a name of a megabyte", {.items = {typedLine(QString(1 << 20, QLatin1Char('x')), 5)}}, {.paymentMode = "Cash"},
       "An item name can have at most 200 characters"},
      {"a prefix too long for a GST number", {.items = {line(tea, 1)}},
       {.paymentMode = "Cash", .gst = {.invoicingEnabled = true, .invoicePrefix = QStringLiteral("MORVADO-STORE")}},
       "The next invoice number MORVADO-STORE/2526/0001 is longer than GST's 16 characters; choose a shorter "
       "invoice prefix"},
      {"invalid GSTIN on a business bill", {.items = {line(tea, 1)}},
       {.paymentMode = "Cash", .customerId = asha, .gst = kGstOn, .customerGstin = "29ABCDE1234F1Z0"},
       "29ABCDE1234F1Z0 is not a valid GSTIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckoutFields fields = c.fields;
    // Cases that bring no GST settings get the shop's, so they too would draw an invoice number if
    // they got through. The prefix case keeps its own settings.
    if (!fields.gst.invoicingEnabled) fields.gst = kGstOn;
    EXPECT_EQ(failureOf(c.cart, fields), c.reason);
  }

  // Counts cannot be negative, so a sum of zero means that all three tables are empty.
  EXPECT_EQ(count("bills") + count("bill_items") + count("stock_movements"), 0);
  EXPECT_EQ(stock(tea), 50);
  // The other side of the limit tested above: a discount of exactly 21 is accepted. The numbers it
  // gets are the first ones, so no refused cart used any up.
  const std::optional<BillWithItems> stored =
      await(checkOut({.items = {line(tea, 1)}, .discount = rs("21")}, {.paymentMode = "Cash", .gst = kGstOn}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bill.totalAmount, 0);  // the whole total off is allowed
  EXPECT_EQ(stored->bill.billNumber, 1);
  EXPECT_EQ(stored->bill.invoiceNo, QStringLiteral("INV/2025-26/0001"));
}

// Half a kilogram at 0.15 is 0.075: a whole discount of it rounds to 0.08, and the line sells for nothing, never for
// less, so the bill is stored at 0 and not refused for a bill discount it does not have.
TEST_F(CheckoutBillWriterTest, AWholeDiscountOnAWeighedLineSellsItForNothing) {
  CartItem weighed = line(rice, 0.5);
  weighed.item.price = 0.15;
  weighed.item.taxPercent = 18;
  weighed.item.discountPercent = 100;
  const std::optional<BillWithItems> stored = await(checkOut({.items = {weighed}}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bill.totalAmount, 0);
  // Tax is worked out on what is left after the discount, so 18 percent of nothing adds nothing.
  EXPECT_EQ(stored->bill.taxAmount, 0);
  EXPECT_EQ(stored->items.front().total, 0);
}

// Takes the checkout as a task, so the caller decides when both are created. A task can be awaited
// once and is moved for that. The outcome is added when the checkout ends, whether it stored a
// bill or not.
Task<void> pressPay(Task<std::optional<BillWithItems>> checkout, std::vector<std::optional<BillWithItems>>* into) {
  into->push_back(co_await std::move(checkout));
}

TEST_F(CheckoutBillWriterTest, ASecondPressWhileTheFirstRunsWritesNoSecondBill) {
  const BillingState cart{.items = {line(tea, 2)}};
  std::vector<std::optional<BillWithItems>> outcomes;
  // Both checkouts are started before the test waits, so they overlap. The cart and the outcomes
  // are declared before them and live until both are done.
  spawn(pressPay(checkOut(cart), &outcomes));
  spawn(pressPay(checkOut(cart), &outcomes));
  ASSERT_EVENTUALLY(outcomes.size() == 2);

  // One press stores the bill and the other gets an empty outcome, not an error. The stock of 50
  // drops by 2 once.
  EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome.has_value(); }),
            1);
  EXPECT_EQ(count("bills"), 1);
  EXPECT_EQ(stock(tea), 48);

  // Once it is done the next bill goes through.
  const std::optional<BillWithItems> next = await(checkOut(cart));
  ASSERT_TRUE(next);
  // The press that was turned away took no number, so this bill is 2 and not 3.
  EXPECT_EQ(next->bill.billNumber, 2);
}

TEST_F(CheckoutBillWriterTest, NumbersGoOnAboveTheStoredBillsWhenThePreferencesAreLost) {
  const CheckoutFields fields{.paymentMode = QStringLiteral("Cash"), .gst = kGstOn};
  // These take the numbers 1 and 2 in both series, and their rows stay in the database.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(await(checkOut({.items = {line(tea, 1)}}, fields)));

  // The database is kept and the preferences are gone. A series that relied on a saved counter
  // would begin at 1 again and repeat numbers already printed.
  restartWithoutPreferences();

  const std::optional<BillWithItems> stored = await(checkOut({.items = {line(tea, 1)}}, fields));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bill.billNumber, 3);
  EXPECT_EQ(stored->bill.invoiceNo, QStringLiteral("INV/2025-26/0003"));
}

TEST_F(CheckoutBillWriterTest, ATablesReservedNumberIsKeptAndNoneIsDrawn) {
  const std::optional<BillWithItems> stored =
      await(checkOut({.items = {line(tea, 1)}}, {.paymentMode = QStringLiteral("Cash"), .reservedBillNumber = 57}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bill.billNumber, 57);
  // The reserved number is used as it is and no counter is written for it.
  EXPECT_EQ(storedInt(QStringLiteral("bill_number_counter")), std::nullopt);

  const std::optional<BillWithItems> next = await(checkOut({.items = {line(tea, 1)}}));
  ASSERT_TRUE(next);
  // The next free number follows the highest one stored, so a reserved 57 is followed by 58, even
  // with no bills from 1 to 56.
  EXPECT_EQ(next->bill.billNumber, 58);
}

TEST_F(CheckoutBillWriterTest, ABillWithoutACustomerStoresNoPoints) {
  // Points are given both earned and redeemed, but no customer is. Points belong to a customer's
  // account, so the bill must leave both fields empty and not store 0.
  const std::optional<BillWithItems> stored = await(checkOut(
      {.items = {line(tea, 5)}, .discount = rs("3"), .pointsRedeemed = 3, .pointsDiscount = rs("3")},
      {.paymentMode = QStringLiteral("Cash"), .pointsEarned = 1, .pointsRedeemed = 3}));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bill.loyaltyPointsEarned, std::nullopt);
  EXPECT_EQ(stored->bill.loyaltyPointsRedeemed, std::nullopt);
  EXPECT_EQ(stored->bill.customerId, std::nullopt);

  // With a customer, fewer than one point is none too.
  const std::optional<BillWithItems> small =
      await(checkOut({.items = {line(tea, 1)}}, {.paymentMode = "Cash", .customerId = asha, .pointsEarned = 0}));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->bill.loyaltyPointsEarned, std::nullopt);
}

// The register's bills go to the shift open when they are stored; a shift closed before holds none of them.
TEST_F(CheckoutBillWriterTest, ABillOnTheOpenShiftTakesTheShiftOpenWhenItIsStored) {
  // The lambda uses EXPECT_TRUE because ASSERT_TRUE returns nothing and cannot be used in a
  // function that returns a value. A checkout that fails therefore also gives an empty shift, and
  // the EXPECT_TRUE tells the two apart.
  const auto billShift = [this](CheckoutFields fields) {
    const std::optional<BillWithItems> stored = await(checkOut({.items = {line(tea, 1)}}, std::move(fields)));
    EXPECT_TRUE(stored);
    return stored ? stored->bill.shiftId : std::nullopt;
  };
  const CheckoutFields onOpenShift{.paymentMode = QStringLiteral("Cash"), .onOpenShift = true};
  EXPECT_EQ(billShift(onOpenShift), std::nullopt) << "no shift was ever opened";

  // A shift with a closing time must be passed over even when it is the only one there is.
  const std::int64_t closed = await(db()->insert(
      db()->shifts(), ShiftsCompanion::insert({.closedAt = std::optional(clock->now())})));
  EXPECT_EQ(billShift(onOpenShift), std::nullopt) << "the only shift is closed";

  // Inserted without a closing time, which is what makes it the open shift.
  const std::int64_t open = await(db()->insert(db()->shifts(), ShiftsCompanion::insert()));
  EXPECT_EQ(billShift(onOpenShift), open);
  // An open shift is not enough: the caller has to ask for it with onOpenShift. When a shift id is
  // given as well, that id is used, even for a closed shift.
  EXPECT_EQ(billShift({.paymentMode = QStringLiteral("Cash")}), std::nullopt) << "not asked for";
  EXPECT_EQ(billShift({.paymentMode = QStringLiteral("Cash"), .shiftId = closed, .onOpenShift = true}), closed)
      << "a shift given wins";
}

TEST_F(CheckoutBillWriterTest, VoidsReturnsAndArchivingBalanceTheStockAndLeaveNoOrphans) {
  addIngredient(tea, milk, 0.1);
  // Two teas take 0.2 of milk, and the next sale takes three teas, 0.3 of milk and 1 of rice.
  // Before the return and the void the stocks are 45, 9.5 and 19.
  const BillWithItems voided = *await(checkOut({.items = {line(tea, 2)}}));
  const BillWithItems returned = *await(checkOut(threeLineCart()));
  // Returns the whole tea line, 3 for 63, and leaves the rice and the packing sold.
  await(SalesReturnService::submitReturn(db(), std::nullopt,
                                         {{.itemId = tea, .itemName = "Tea", .quantity = 3, .lineTotal = 63}},
                                         returned.bill.id, QStringLiteral("Cash")));
  BillRepository bills(db(), clock);
  const auto repository = container->read(customerRepositoryProvider);

  EXPECT_TRUE(await(bills.voidBill(voided.bill.id, repository, QStringLiteral("Wrong table"), std::nullopt)));

  // Only the rice of the returned bill stays sold; the tea's milk came back with it.
  EXPECT_EQ(stock(tea), 50);
  EXPECT_DOUBLE_EQ(stock(milk), 10);
  EXPECT_EQ(stock(rice), 19);

  // The archive takes bills from before the given time, so the clock moves on a day to put both
  // sales behind it.
  clock->setNow(clock->now().addDays(1));
  // The voided bill is archived along with the other, so nothing is left in the live tables.
  EXPECT_EQ(await(BillArchiveService(db()).archiveBillsBefore(clock->now())), 2);
  EXPECT_EQ(count("bills") + count("bill_items"), 0);
  // Adds up three counts: archived lines without their bill, return lines without their return,
  // and returns whose bill is not in the archive. None can be negative, so a sum of zero rules out
  // all three.
  const std::vector<QueryRow> orphans = await(
      db()->customSelect(QStringLiteral(
                             "SELECT (SELECT COUNT(*) FROM archived_bill_items WHERE bill_id NOT IN "
                             "(SELECT id FROM archived_bills)) + (SELECT COUNT(*) FROM sales_return_items WHERE "
                             "return_id NOT IN (SELECT id FROM sales_returns)) + (SELECT COUNT(*) FROM "
                             "sales_returns WHERE original_bill_id NOT IN (SELECT id FROM archived_bills)) AS c"))
          .get());
  EXPECT_EQ(orphans.front().read<std::int64_t>(QStringLiteral("c")), 0);
  // One line from the voided bill and three from the other.
  EXPECT_EQ(count("archived_bill_items"), 4);
}

// A table's order held with a reserved number, as the floor leaves it after a pre-bill.
TEST_F(CheckoutBillWriterTest, ATablesOrderIsBilledOnceUnderItsReservedNumber) {
  std::shared_ptr<HeldBillsRepository> held = container->read(heldBillsRepositoryProvider);
  await(held->saveTableSession(QStringLiteral("t1"), QStringLiteral("T1"), {line(tea, 2)}, Money(), std::nullopt,
                               OrderType::dineIn));
  // The order's id has to be read before the sale, since the bill removes the order and the retry
  // below needs the id.
  const HeldBill order = *await(held->sessionForTable(QStringLiteral("t1")));
  const BillNumberPlan plan = await(container->read(billNumberServiceProvider)->plan());
  // The number is reserved on the held order before any bill exists, so the first number is 1. The
  // checkout is then given the number together with the order's id.
  const std::int64_t reserved = *await(held->reserveBillNumber(QStringLiteral("t1"), plan, clock->now()));
  EXPECT_EQ(reserved, 1);
  CheckoutFields fields{.paymentMode = QStringLiteral("Cash"),
                        .tableId = QStringLiteral("t1"),
                        .tableOrderId = order.id,
                        .reservedBillNumber = reserved};
  const std::optional<BillWithItems> paid = await(checkOut({.items = {line(tea, 2)}}, fields));
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->bill.billNumber, 1);
  EXPECT_FALSE(await(held->sessionForTable(QStringLiteral("t1")))) << "the order goes with the bill";

  // Paid again from the same screen (another register, a retry): refused, nothing more stored.
  EXPECT_EQ(failureOf({.items = {line(tea, 2)}}, fields), "This table's order has already been billed");
  // The order back on the table with the number it had, as a process that ended between the bill and
  // the table's release left it.
  fields.tableOrderId = await(db()->insert(
      db()->heldBills(), HeldBillsCompanion::insert(QStringLiteral("T1"), QStringLiteral("[]"),
                                                    {.tableId = QStringLiteral("t1"),
                                                     .reservedBillNumber = std::int64_t{1},
                                                     .billNumberReservedAt = clock->now()})));
  // This order has a new id, so the earlier refusal does not apply. It is stopped because bill 1
  // already exists, and the message names that bill so the cashier can find it.
  EXPECT_EQ(failureOf({.items = {line(tea, 2)}}, fields), "Bill #1 has already been paid; this table's order was billed");
  EXPECT_EQ(count("bills"), 1);
  // 50 less the 2 teas of the one stored bill; the two refused attempts moved nothing.
  EXPECT_EQ(stock(tea), 48) << "the stock went once";
}

// The recipe of tea changes after the sale: the void and the return put back
// what the sale took, not what the recipe says now.
TEST_F(CheckoutBillWriterTest, AVoidAndAReturnPutBackWhatTheSaleTook) {
  addIngredient(tea, milk, 0.25);
  const BillWithItems voided = *await(checkOut({.items = {line(tea, 2)}}));
  const BillWithItems returned = *await(checkOut({.items = {line(tea, 2)}}));
  // Each sale of 2 teas takes 0.5 of milk, so the two together bring 10 down to 9.
  EXPECT_DOUBLE_EQ(stock(milk), 9);

  // The recipe now asks for twice as much. Putting milk back by the recipe would add 1 and give
  // 10, while putting back what the sale took adds 0.5 and gives 9.5.
  await(db()->customStatement(QStringLiteral("UPDATE recipe_ingredients SET quantity = 0.5")));
  BillRepository bills(db(), clock);
  // These sales have no customer, so the void is given no customer repository.
  EXPECT_TRUE(await(bills.voidBill(voided.bill.id, nullptr, QStringLiteral("Wrong table"), std::nullopt)));
  EXPECT_DOUBLE_EQ(stock(milk), 9.5);
  EXPECT_FALSE(await(bills.voidBill(voided.bill.id, nullptr, QStringLiteral("Again"), std::nullopt)));
  EXPECT_DOUBLE_EQ(stock(milk), 9.5) << "a second void puts nothing back";

  // With the recipe gone altogether, the milk to put back can be known only from what the sale
  // recorded.
  await(db()->customStatement(QStringLiteral("DELETE FROM recipe_ingredients")));
  const BillItem sold = returned.items.front();
  // Returns 1 of the 2 teas sold, so half of the sale's 0.5 of milk comes back: 9.5 becomes 9.75.
  // The refund is worked out from the bill and its lines, not typed in.
  await(SalesReturnService::submitReturn(
      db(), std::nullopt,
      {{.itemId = tea,
        .itemName = QStringLiteral("Tea"),
        .quantity = 1,
        .lineTotal = SalesReturnService::refundForLine(returned.bill, returned.items, sold, 1)}},
      returned.bill.id, QStringLiteral("Cash")));
  EXPECT_DOUBLE_EQ(stock(milk), 9.75);
  // 50 less 4 sold, then 2 back by the void and 1 by the return.
  EXPECT_EQ(stock(tea), 49);
}

// A void takes back the customer's spend in its own transaction: a void that
// cannot do so stores nothing, and its retry does both.
TEST_F(CheckoutBillWriterTest, AVoidTakesBackTheCustomersSpendWithTheBillOrNotAtAll) {
  // Two teas come to 42 with tax, which takes Asha's spend from 100 to 142 once the bill is
  // recorded for her.
  const BillWithItems sale = *await(checkOut({.items = {line(tea, 2)}}, {.paymentMode = "Cash", .customerId = asha}));
  await(recordBillForCustomer(customers(), sale.bill));
  EXPECT_DOUBLE_EQ(customer(asha).totalSpend, 142);
  // Only updates of customers fail. The void's changes to the bill and the stock would succeed by
  // themselves, so finding them undone shows that they share one transaction with the spend.
  await(db()->customStatement(QStringLiteral("CREATE TRIGGER fail_customer BEFORE UPDATE ON customers "
                                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  BillRepository bills(db(), clock);
  const auto repository = container->read(customerRepositoryProvider);
  // A failed void is reported as false and not thrown. The bill is not marked as voided and the
  // stock stays at 48, so the sale still counts in full.
  EXPECT_FALSE(await(bills.voidBill(sale.bill.id, repository, QStringLiteral("Wrong"), std::nullopt)));
  EXPECT_NE(billRow(sale.bill.id).status, std::optional<QString>(QString::fromLatin1(kVoidedBillStatus)));
  EXPECT_EQ(stock(tea), 48);

  await(db()->customStatement(QStringLiteral("DROP TRIGGER fail_customer")));
  // The same void succeeds once the customer can be written, because the failed one left no mark
  // that would make this a second void. The spend returns to 100 and both teas to stock.
  EXPECT_TRUE(await(bills.voidBill(sale.bill.id, repository, QStringLiteral("Wrong"), std::nullopt)));
  EXPECT_DOUBLE_EQ(customer(asha).totalSpend, 100);
  EXPECT_EQ(stock(tea), 50);
}

}  // namespace
}  // namespace morvado::testing
