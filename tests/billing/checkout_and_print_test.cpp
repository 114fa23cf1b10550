/*
 * Takes a filled cart through checkoutAndPrint and compares the returned result with the database
 * rows and the cart state left behind. A checkout can end in four ways: a result, a result that
 * lists follow-up failures, no result with the cart kept, or a CheckoutRefused whose sentence is
 * meant for the user. SQL triggers force the failures at a chosen table, which separates what
 * belongs to the bill's transaction from what runs after it. Some results then go on to the
 * kitchen ticket functions, which work from the lines the checkout reported as not yet sent. The
 * last test checks that subtraction by itself, without a register.
 */
#include "features/billing/data/billing_controller.h"

#include "billing/register_fixture.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/database/generated/quotations_table.h"
#include "core/database/generated/shifts_table.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/completed_bill_kot.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/kot_delta.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/loyalty_settings.h"
#include "features/staff/data/current_staff.h"
#include "support/wait_until.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace morvado {
namespace {

using testing::await;
using testing::NewItem;
using testing::RegisterTest;

// Wraps a checkout so that it can be spawned and two can be under way at once. The controller is
// taken by value because the coroutine may outlive the call that started it, and the vector must
// live until both have finished. Results are added in the order the checkouts finish.
Task<void> pressPay(std::shared_ptr<BillingController> cart, std::vector<std::optional<CheckoutResult>>* results) {
  results->push_back(co_await cart->checkoutAndPrint(QStringLiteral("cash")));
}

class CheckoutAndPrintTest : public RegisterTest {
 protected:
  // Two teas come to 250.40, an amount that is not a whole number of points. The stock of 50 is
  // ample for all the sales below.
  CheckoutAndPrintTest() {
    tea = insertItem({.name = QStringLiteral("Tea"), .price = 125.2, .stockQty = 50});
    coffee = insertItem({.name = QStringLiteral("Coffee"), .price = 40, .stockQty = 50});
  }

  void addToCart(const Item& item, double quantity) {
    // Waits for one line more than before, so it is meant for an item the cart does not hold yet.
    const std::size_t before = cartState().items.size();
    cart()->addItem(item, quantity);
    ASSERT_EVENTUALLY_EQ(cartState().items.size(), before + 1);
  }
  // The table name is joined into the statement because SQL cannot take a name as a bound
  // parameter.
  std::int64_t count(const QString& table) {
    return await(database()->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).get())
        .at(0)
        .read<std::int64_t>(QStringLiteral("n"));
  }
  void exec(const QString& sql) { await(database()->customStatement(sql)); }
  std::int64_t insertCustomer() {
    return await(database()->insert(database()->customers(),
                                    CustomersCompanion::insert(QStringLiteral("Asha"), QStringLiteral("9800000001"))));
  }
  Customer customer(std::int64_t id) {
    return await(database()->select(database()->customers()).where(database()->customers().id.equals(id)).getSingle());
  }

  Item tea;
  Item coffee;
};

TEST_F(CheckoutAndPrintTest, ACounterSaleIsStampedWithCustomerStaffAndShiftThenTheCartClears) {
  // Loyalty and staff login are switched on here and a staff member is set, so that the bill has
  // points and a name to carry.
  await(container->notifier(loyaltyEnabledProvider)->set(true));
  await(container->notifier(loyaltySpendPerPointProvider)->set(100.0));
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  container->notifier(currentStaffProvider)->set(StaffUser{.id = 7, .name = QStringLiteral("Ravi")});
  // Two shifts are stored and neither is given a closing time. The bill must take the later one,
  // whose id is kept below.
  await(database()->insert(database()->shifts(), ShiftsCompanion::insert()));
  const std::int64_t shiftId = await(database()->insert(database()->shifts(), ShiftsCompanion::insert()));
  const std::int64_t customerId = insertCustomer();
  addToCart(tea, 2);  // 250.40: two whole points at 100 a point

  const std::optional<CheckoutResult> result = await(cart()->checkoutAndPrint(
      QStringLiteral("cash"), customerId, QStringLiteral("Asha"), QStringLiteral("9800000001")));

  ASSERT_TRUE(result);
  // The mode was passed as "cash"; the bill stores it with a capital.
  EXPECT_EQ(result->bill.paymentMode, QStringLiteral("Cash"));
  EXPECT_EQ(result->bill.totalAmount, 250.4);
  EXPECT_EQ(result->bill.customerId, customerId);
  EXPECT_EQ(result->bill.staffName, QStringLiteral("Ravi"));
  EXPECT_EQ(result->bill.staffId, 7);
  EXPECT_EQ(result->bill.shiftId, shiftId);
  EXPECT_EQ(result->bill.loyaltyPointsEarned, 2);
  EXPECT_EQ(result->bill.tableLabel, std::nullopt);
  ASSERT_EQ(result->items.size(), 1u);
  // Nothing of this sale went to the kitchen earlier, so the full quantity of 2 is still to be
  // sent, and without a table name.
  ASSERT_EQ(result->kotItems.size(), 1u);
  EXPECT_EQ(result->kotItems[0].quantity, 2);
  EXPECT_EQ(result->kotTable, std::nullopt);
  EXPECT_TRUE(result->followUpFailures.isEmpty());
  const Customer after = customer(customerId);
  // The customer was inserted with a name and a phone number alone, so these figures come from
  // this one bill: 2 points, 1 visit and a spend of 250.40.
  EXPECT_EQ(after.loyaltyPoints, 2);
  EXPECT_EQ(after.visitCount, 1);
  EXPECT_DOUBLE_EQ(after.totalSpend, 250.4);
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_FALSE(cartState().isProcessing);
}

TEST_F(CheckoutAndPrintTest, AnEmptyCartOrASecondPressWhileSavingStoresNothingMore) {
  // An empty cart gives no result and throws nothing.
  EXPECT_EQ(await(cart()->checkoutAndPrint(QStringLiteral("Cash"))), std::nullopt);
  EXPECT_EQ(count(QStringLiteral("bills")), 0);

  addToCart(coffee, 1);
  std::vector<std::optional<CheckoutResult>> results;
  // Both presses are started before either is waited for, so the second meets a checkout that is
  // still running.
  spawn(pressPay(cart(), &results));
  spawn(pressPay(cart(), &results));
  ASSERT_EVENTUALLY_EQ(results.size(), 2u);
  // Exactly one press has a bill. The comparison leaves open which of them finishes first.
  EXPECT_NE(results[0].has_value(), results[1].has_value());
  EXPECT_EQ(count(QStringLiteral("bills")), 1);
  // One coffee line makes one stock movement; a second would mean the stock was taken twice.
  EXPECT_EQ(count(QStringLiteral("stock_movements")), 1);
}

TEST_F(CheckoutAndPrintTest, AFailedTransactionKeepsTheCartAndStoresNothing) {
  addToCart(tea, 1);
  // The trigger refuses the bill's lines but not the bill's own row. Finding no bill afterwards
  // therefore shows that the row does not outlast its lines.
  exec(
      QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON bill_items "
                     "BEGIN SELECT RAISE(ABORT, 'disk'); END"));

  EXPECT_EQ(await(cart()->checkoutAndPrint(QStringLiteral("Cash"))), std::nullopt);

  // The line is still there and the processing flag is down, so the cashier can press Pay again.
  EXPECT_EQ(cartState().items.size(), 1u);
  EXPECT_FALSE(cartState().isProcessing);
  EXPECT_EQ(count(QStringLiteral("bills")), 0);
  EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);
}

TEST_F(CheckoutAndPrintTest, AFailureAfterTheBillIsStoredIsReportedAsThatFailureAndTheCartStillClears) {
  const std::int64_t customerId = insertCustomer();
  addToCart(tea, 1);
  // This refuses updates of customers, which the checkout makes after the bill is stored. The sale
  // must stand, since the money has been taken.
  exec(
      QStringLiteral("CREATE TRIGGER refuse_points BEFORE UPDATE ON customers "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END"));

  const std::optional<CheckoutResult> result = await(cart()->checkoutAndPrint(QStringLiteral("UPI"), customerId));

  ASSERT_TRUE(result);
  ASSERT_EQ(result->followUpFailures.size(), 1);
  // The text after this opening is left open, as it may carry the database's own message.
  EXPECT_TRUE(result->followUpFailures[0].startsWith(QStringLiteral("Customer points not recorded")));
  EXPECT_EQ(count(QStringLiteral("bills")), 1);
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_FALSE(cartState().isProcessing);
}

TEST_F(CheckoutAndPrintTest, AnEstimateIsMarkedWithItsBillAndCannotBeBilledTwice) {
  const std::int64_t estimateId = await(
      database()->insert(database()->quotations(), QuotationsCompanion::insert(QStringLiteral("Party order"), 40)));
  const std::vector<CartItem> lines{{.item = coffee, .quantity = 1}};
  // The estimate's id goes into the cart together with its lines, which is how the later checkout
  // knows which estimate it is billing.
  ASSERT_TRUE(cart()->replaceCartContents(lines, Money(), estimateId));

  const std::optional<CheckoutResult> first = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(first);
  const auto& quotations = database()->quotations();
  // The estimate is marked with the id of the bill made from it.
  EXPECT_EQ(await(database()->select(quotations).where(quotations.id.equals(estimateId)).getSingle()).convertedBillId,
            first->bill.id);

  ASSERT_TRUE(cart()->replaceCartContents(lines, Money(), estimateId));
  // The refusal reaches the page with its sentence; the cart stays and takes changes again.
  try {
    // Reaching the next line means nothing was thrown. An exception of another type is not caught
    // here and fails the test as well.
    await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
    ADD_FAILURE() << "the estimate was billed twice";
  } catch (const CheckoutRefused& refused) {
    EXPECT_STREQ(refused.what(), "This estimate has already been billed");
  }
  EXPECT_EQ(count(QStringLiteral("bills")), 1);
  // Unlike after a sale, the cart keeps its line, and the processing flag must be cleared on this
  // path too.
  EXPECT_EQ(cartState().items.size(), 1u);
  EXPECT_FALSE(cartState().isProcessing);
}

TEST_F(CheckoutAndPrintTest, ATableBillKeepsItsReservedNumberReleasesTheTablesAndSendsOnlyWhatTheKitchenLacks) {
  // T4 and T6 are merged into T1, while T2 is free and must stay out of the bill's label.
  await(container->read(preferencesProvider)
            ->setString(QString::fromLatin1(kDiningTablesKey),
                        QStringLiteral(R"([{"id":"t1","name":"T1","occupied":true},{"id":"t2","name":"T2"},)"
                                       R"({"id":"t4","name":"T4","mergedInto":"t1"},)"
                                       R"({"id":"t6","name":"T6","mergedInto":"t1"}])")));
  // The tables were written straight to the preferences, so the register is restarted to read
  // them. The held bills repository is fetched after that, from the container then in use.
  restart();
  std::shared_ptr<HeldBillsRepository> held = container->read(heldBillsRepositoryProvider);
  // The kitchen already has 2 teas and the order holds 3 teas and 1 coffee, so 1 tea and 1 coffee
  // remain to be sent.
  const std::vector<CartItem> sent{{.item = tea, .quantity = 2}};
  await(held->saveTableSession(QStringLiteral("t1"), QStringLiteral("T1"),
                               {{.item = tea, .quantity = 3}, {.item = coffee, .quantity = 1}}, Money(), std::nullopt,
                               OrderType::dineIn, HeldCartCodec::encode(sent)));
  // Puts a number on the held order directly. 57 is far from the 1 a first bill would draw, so the
  // test can tell the two apart.
  exec(QStringLiteral("UPDATE held_bills SET reserved_bill_number = 57 WHERE table_id = 't1'"));
  await(database()->insert(database()->kotTickets(),
                           KotTicketsCompanion::insert(1, HeldCartCodec::encode(sent),
                                                       {.tableId = std::optional<QString>(QStringLiteral("t1"))})));
  // The tables must be loaded before one is selected, and the selection then fills the cart from
  // the held order. Paying before the two lines have arrived would bill another cart.
  ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 4u);
  spawn(container->notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t1")));
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 2u);

  const std::optional<CheckoutResult> result = await(cart()->checkoutAndPrint(QStringLiteral("Card")));

  ASSERT_TRUE(result);
  EXPECT_EQ(result->bill.billNumber, 57);
  // The bill names the table that holds the order first and then those merged into it. The kitchen
  // ticket names T1 alone.
  EXPECT_EQ(result->bill.tableLabel, QStringLiteral("T1 + T4 + T6"));
  EXPECT_EQ(result->bill.orderType, QStringLiteral("dine_in"));
  EXPECT_EQ(result->kotTable, QStringLiteral("T1"));
  ASSERT_EQ(result->kotItems.size(), 2u);
  EXPECT_EQ(result->kotItems[0].item.name, QStringLiteral("Tea"));
  EXPECT_EQ(result->kotItems[0].quantity, 1);
  EXPECT_EQ(result->kotItems[1].item.name, QStringLiteral("Coffee"));
  // The held order is gone once it is billed, and the ticket sent earlier is closed with the
  // bill's id.
  EXPECT_EQ(count(QStringLiteral("held_bills")), 0);
  const KotTicket ticket = await(database()->select(database()->kotTickets()).getSingle());
  EXPECT_EQ(ticket.status, QStringLiteral("billed"));
  EXPECT_EQ(ticket.billId, result->bill.id);
  // The wait is needed because the table may be released a little after the checkout returns. By
  // then the merges are undone and no table is selected.
  ASSERT_EVENTUALLY(!container->read(diningTablesProvider)[0].occupied);
  for (const DiningTable& table : container->read(diningTablesProvider)) EXPECT_EQ(table.mergedInto, std::nullopt);
  EXPECT_EQ(container->read(tableBillSettledProvider), 1);
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), std::nullopt);
}

TEST_F(CheckoutAndPrintTest, WithNoPrinterTheBillsKotIsSkippedAndAKotAskedForFailsUnrecorded) {
  // Both switches are on, so the missing printer is the one reason left for no ticket.
  await(container->notifier(kotEnabledProvider)->setEnabled(true));
  await(container->notifier(kotPrintOnCheckoutProvider)->setEnabled(true));
  addToCart(tea, 1);
  const std::optional<CheckoutResult> result = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(result);

  // The ticket that follows a bill is skipped without an error, so a shop without a printer can
  // still sell. A ticket asked for by name has to throw, or the user would believe it was printed.
  // Neither may leave a row, since the kitchen has seen nothing.
  await(printKotForCompletedBill(*container, *result));
  EXPECT_EQ(count(QStringLiteral("kot_tickets")), 0);
  try {
    await(container->read(tableServiceProvider)->printKot(result->kotItems, std::nullopt, std::nullopt));
    ADD_FAILURE() << "a KOT without a printer was reported as printed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "No printer connected. Connect a printer in Settings.");
  }
  EXPECT_EQ(count(QStringLiteral("kot_tickets")), 0);
}

TEST_F(CheckoutAndPrintTest, AKitchenOnItsDisplayGetsTheBillsKotRecordedAsBilledAndNumberedForTheDay) {
  await(container->notifier(kotEnabledProvider)->setEnabled(true));
  await(container->notifier(kotPrintOnCheckoutProvider)->setEnabled(true));
  // In this mode a ticket needs no printer: it is recorded and given a number.
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::none));
  addToCart(tea, 2);
  const std::optional<CheckoutResult> result = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(result);

  await(printKotForCompletedBill(*container, *result));

  const KotTicket ticket = await(database()->select(database()->kotTickets()).getSingle());
  EXPECT_EQ(ticket.kotNo, 1);
  // The sale is already paid, so its ticket is stored as billed from the start and carries the
  // bill's id.
  EXPECT_EQ(ticket.status, QStringLiteral("billed"));
  EXPECT_EQ(ticket.billId, result->bill.id);
  ASSERT_EQ(HeldCartCodec::decode(ticket.itemsJson).size(), 1u);
  // The bill's ticket was number 1, so the next one on the same day returns 2.
  EXPECT_EQ(await(container->read(tableServiceProvider)->printKot(result->kotItems, std::nullopt, std::nullopt)), 2);
}

TEST(KotDeltaTest, SentQuantitiesAreUsedUpByNameLineByLine) {
  // The items have a name and no id, so the matching must work on the name alone.
  const auto line = [](const char* name, double quantity) {
    return CartItem{.item = Item{.name = QString::fromLatin1(name)}, .quantity = quantity};
  };
  struct Case {
    std::vector<CartItem> sent;
    std::vector<CartItem> current;
    std::vector<std::pair<QString, double>> unsent;
  };
  // In the third case 3 teas were sent in two lines. The first current line of 2 uses up 2 of
  // them, the second uses the last 1, and 1 tea is left to send. An excess of 0.00001 counts as
  // rounding and gives no line, and an order smaller than what was sent gives none either, not a
  // negative one.
  const std::vector<Case> cases{
      {{}, {line("Tea", 2)}, {{"Tea", 2}}},
      {{line("Tea", 2)}, {line("Tea", 3), line("Coffee", 1)}, {{"Tea", 1}, {"Coffee", 1}}},
      {{line("Tea", 1), line("Tea", 2)}, {line("Tea", 2), line("Tea", 2)}, {{"Tea", 1}}},
      {{line("Tea", 2)}, {line("Tea", 2.00001)}, {}},
      {{line("Tea", 5)}, {line("Tea", 2)}, {}},
  };
  for (const Case& each : cases) {
    std::vector<std::pair<QString, double>> unsent;
    for (const CartItem& left : kotDelta(each.sent, each.current)) unsent.emplace_back(left.item.name, left.quantity);
    ASSERT_EQ(unsent.size(), each.unsent.size());
    for (std::size_t i = 0; i < unsent.size(); ++i) {
      EXPECT_EQ(unsent[i].first, each.unsent[i].first);
      // Quantities are differences of doubles, so they are compared with a tolerance.
      EXPECT_NEAR(unsent[i].second, each.unsent[i].second, 1e-9);
    }
  }
}

}  // namespace
}  // namespace morvado
