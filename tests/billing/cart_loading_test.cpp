/*
 * Covers the two ways stored rows end up in the register's cart: the saved order of a dining table
 * and a quotation, which the tests also call an estimate. Each test writes its rows through a
 * repository or by direct inserts, triggers the load, and reads the result from the cart state. A
 * table's order is restored as a side effect of changing the selected table, so those tests poll
 * or settle before they look. A quotation is loaded by an awaited call whose bool says whether the
 * cart took it. The later tests follow an estimate through holding, selling and customer tagging.
 */
#include "features/billing/data/billing_controller.h"

#include "billing/register_fixture.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/quotation_items_table.h"
#include "core/database/generated/quotations_table.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/quotations/data/quotation_repository.h"
#include "features/settings/data/table_management_settings.h"
#include "support/wait_until.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace morvado {
namespace {

using testing::await;
using testing::RegisterTest;

class TableRestoreTest : public RegisterTest {
 protected:
  void saveOrder(const QString& tableId, std::vector<CartItem> lines, Money discount) {
    await(container->read(heldBillsRepositoryProvider)
              ->saveTableSession(tableId, tableId, std::move(lines), discount, std::nullopt, OrderType::dineIn));
  }
  void selectTable(std::optional<QString> tableId) {
    // The selection is spawned, not awaited, so this returns while the restore may still be
    // running. Callers have to poll for the expected state or settle before asserting.
    spawn(container->notifier(selectedBillingTableIdProvider)->select(std::move(tableId)));
  }
  // Picks `first`, then `next` while the saved order of `first` is being read.
  void selectWhileTheOrderIsRead(const QString& first, std::optional<QString> next) {
    // The pause must be armed before the first pick, or the read could slip through. Waiting until
    // it is reached proves that the order of `first` is in flight when the second pick happens,
    // and only the release lets that read finish with an outdated selection.
    databasePause.arm(QStringLiteral("held_bills"));
    selectTable(first);
    ASSERT_EVENTUALLY(databasePause.reached());
    selectTable(std::move(next));
    databasePause.release();
  }
  // Negative ids make these typed lines, so no rows are needed in the items table.
  std::vector<CartItem> threeLines() {
    return {{.item = customCartItem(-1, QStringLiteral("Dosa"), 80), .quantity = 2},
            {.item = customCartItem(-2, QStringLiteral("Coffee"), 30), .quantity = 1},
            {.item = customCartItem(-3, QStringLiteral("Vada"), 40), .quantity = 3}};
  }
};

TEST_F(TableRestoreTest, PickingATableFillsTheEmptyCartWithItsSavedOrder) {
  saveOrder(QStringLiteral("t1"), threeLines(), rs("10"));
  // The result is dropped: the call is there so that the controller exists before the selection
  // changes.
  cart();
  selectTable(QStringLiteral("t1"));
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 3u);
  // Checked without a further wait, so the lines and the discount have to arrive in the same state
  // change.
  EXPECT_EQ(cartState().discount, rs("10"));
  EXPECT_EQ(cartState().orderType, OrderType::dineIn);
  EXPECT_EQ(cartState().activeQuotationId, std::nullopt);
}

TEST_F(TableRestoreTest, RestoresOnlyIntoAnEmptyCartOfTheStillSelectedTable) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"the cart has lines",
       [this] {
         saveOrder(QStringLiteral("t1"), threeLines(), rs("10"));
         // One unrelated line is enough to block the restore. Replacing the cart would give 3
         // lines, so the expected count of 1 shows that the saved order was not used.
         cart()->addItem(customCartItem(-1, QStringLiteral("Tea"), 20));
         selectTable(QStringLiteral("t1"));
       }},
      {"the saved order has no lines",
       [this] {
         // The order has a discount but no lines. The discount must not reach the cart on its own,
         // which the zero-discount check in the loop below verifies.
         saveOrder(QStringLiteral("t1"), {}, rs("10"));
         selectTable(QStringLiteral("t1"));
       }},
      {"another table was picked before the order was read",
       [this] {
         saveOrder(QStringLiteral("t1"), threeLines(), rs("10"));
         selectWhileTheOrderIsRead(QStringLiteral("t1"), QStringLiteral("t2"));
       }},
      {"counter billing was chosen before the order was read",
       [this] {
         saveOrder(QStringLiteral("t1"), threeLines(), rs("10"));
         selectWhileTheOrderIsRead(QStringLiteral("t1"), std::nullopt);
       }},
  };
  for (const auto& [name, arrange] : cases) {
    // The cases share one fixture, so each starts by undoing the one before: cart emptied, table
    // deselected so that picking t1 is a change again, and the saved order of t1 removed. Settling
    // lets spawned work finish before the next case arranges its own state.
    cart()->clearCart();
    selectTable(std::nullopt);
    await(container->read(heldBillsRepositoryProvider)->clearTableSession(QStringLiteral("t1")));
    settle();
    // The match is on the case's text, so renaming that case means changing this string too. The
    // other cases start and end with an empty cart.
    const std::size_t before = name == "the cart has lines" ? 1u : 0u;
    arrange();
    // Something that must not happen cannot be polled for, so the test lets pending work run out
    // and then checks that nothing changed.
    settle();
    EXPECT_EQ(cartState().items.size(), before) << name;
    EXPECT_EQ(cartState().discount, Money()) << name;
  }
}

TEST_F(TableRestoreTest, AnUnreadableSavedOrderIsNotRestoredAndStaysSaved) {
  std::shared_ptr<AppDatabase> db = database();
  // Inserted directly because the repository takes cart lines and could not be handed malformed
  // text.
  await(db->insert(db->heldBills(), HeldBillsCompanion::insert(QStringLiteral("Table 1"), QStringLiteral("not json"),
                                                               {.tableId = std::optional<QString>("t1")})));
  cart();
  selectTable(QStringLiteral("t1"));
  settle();
  settle();
  EXPECT_TRUE(cartState().items.empty());
  // Counts the whole table: a failed restore must neither delete the row nor write another one.
  EXPECT_EQ(await(db->select(db->heldBills()).get()).size(), 1u);
}

TEST_F(TableRestoreTest, TheTableBilledBeforeARestartComesBackWithItsOrder) {
  await(container->notifier(tableManagementEnabledProvider)->setEnabled(true));
  saveOrder(QStringLiteral("t3"), threeLines(), rs("0"));
  // Awaited here, unlike in selectTable(), so that the selection has completed before the restart.
  await(container->notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t3")));
  restart();

  cart();
  // No table is picked after the restart, so both the selection and the order have to come back by
  // themselves.
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 3u);
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t3"));
}

class QuotationLoadingTest : public RegisterTest {
 protected:
  // An empty itemId makes a typed line with no catalogue item behind it. The discount comes before
  // the tax in positional initialisers: {id, name, 100, 6, 0, 5} means no discount and 5 % tax.
  struct Line {
    std::optional<std::int64_t> itemId;
    QString name;
    double price;
    double quantity;
    double discountPercent = 0;
    double taxPercent = 0;
  };

  // The total is stored as given and not derived from the lines, which lets a test set it below,
  // at or above what the lines add up to. Each line's amount is plain price × quantity, without
  // its tax or discount.
  std::int64_t insertQuotation(double total, const std::vector<Line>& lines,
                               QuotationsCompanion customer = QuotationsCompanion{}) {
    std::shared_ptr<AppDatabase> db = database();
    const std::int64_t id =
        await(db->insert(db->quotations(), QuotationsCompanion::insert(QStringLiteral("Estimate"), total, customer)));
    for (const Line& line : lines) {
      await(db->insert(db->quotationItems(), QuotationItemsCompanion::insert(
                                                 id, line.name, line.price, line.quantity, line.price * line.quantity,
                                                 {.itemId = line.itemId,
                                                  .taxPercent = line.taxPercent,
                                                  .discountPercent = line.discountPercent,
                                                  .hsnCode = std::optional<QString>("0902")})));
    }
    return id;
  }

  Customer insertCustomer(const QString& name, const QString& phone) {
    std::shared_ptr<AppDatabase> db = database();
    const std::int64_t id = await(db->insert(db->customers(), CustomersCompanion::insert(name, phone)));
    // Read back so that the returned customer carries the stored values of all columns and can be
    // compared whole with the tagged one.
    return await(db->select(db->customers()).where(db->customers().id.equals(id)).getSingle());
  }

  std::optional<Customer> tagged() { return container->read(selectedBillingCustomerProvider); }
};

// The discount is the lines' total minus the stored total, never below zero: 1080 − 945 = 135,
// 1080 − 1080 = 0, and 1080 − 1200 = −120 becomes 0 instead of a surcharge.
TEST_F(QuotationLoadingTest, TheEstimatesDiscountIsWhatItsTotalTookOffItsLines) {
  const Item rice = insertItem({.name = QStringLiteral("Rice"), .price = 55, .stockQty = 30});
  const Item dal = insertItem({.name = QStringLiteral("Dal"), .price = 120});
  // The lines total 630 (600 and its 5 % tax) + 450 = 1080.
  const std::vector<std::pair<double, const char*>> totalsAndDiscounts{{945, "135"}, {1080, "0"}, {1200, "0"}};
  for (const auto& [total, discount] : totalsAndDiscounts) {
    const std::int64_t id = insertQuotation(
        total, {{rice.id, QStringLiteral("Rice 1 kg"), 100, 6, 0, 5}, {dal.id, QStringLiteral("Dal"), 75, 6}});
    cart()->clearCart();
    ASSERT_TRUE(await(cart()->loadQuotationIntoCart(id)));
    EXPECT_EQ(cartState().discount, rs(discount)) << total;
    EXPECT_EQ(cartState().activeQuotationId, id);
  }
  // These checks look at the cart left by the last pass of the loop.
  ASSERT_EQ(cartState().items.size(), 2u);
  const Item& line = cartState().items[0].item;
  EXPECT_EQ(line.id, rice.id);
  EXPECT_EQ(line.name, QStringLiteral("Rice 1 kg")) << "the estimate's values win over the catalogue's";
  EXPECT_EQ(line.price, 100);
  EXPECT_EQ(line.taxPercent, 5);
  EXPECT_EQ(line.hsnCode, QStringLiteral("0902"));
  // An estimate line stores no stock, so this value has to come from the catalogue row, while the
  // price of 100 replaces the catalogue's 55.
  EXPECT_EQ(line.stockQty, 30);
}

TEST_F(QuotationLoadingTest, TypedLinesCountDownAndLinesOfDeletedItemsAreLeftOut) {
  const Item gone = insertItem({.name = QStringLiteral("Old stock"), .price = 10});
  std::shared_ptr<AppDatabase> db = database();
  // Deleting the row after taking its id leaves the estimate with a reference that leads nowhere,
  // which is different from a typed line that has no id at all.
  await(db->deleteWhere(db->items(), db->items().id.equals(gone.id)));
  const std::int64_t id = insertQuotation(500, {{std::nullopt, QStringLiteral("Fitting"), 200, 1, 10},
                                                {gone.id, QStringLiteral("Old stock"), 10, 3},
                                                {std::nullopt, QStringLiteral("Transport"), 100, 1}});
  ASSERT_TRUE(await(cart()->loadQuotationIntoCart(id)));
  ASSERT_EQ(cartState().items.size(), 2u);
  EXPECT_EQ(cartState().items[0].item.id, -1);
  // Ids are counted over the lines that are kept: the dropped line between the two typed ones uses
  // up no number.
  EXPECT_EQ(cartState().items[1].item.id, -2);
  EXPECT_EQ(cartState().items[0].item.discountPercent, 0) << "a typed line's discounts are not carried over";
  EXPECT_EQ(cartState().items[0].item.categoryId, gone.categoryId);

  const std::int64_t onlyGone = insertQuotation(30, {{gone.id, QStringLiteral("Old stock"), 10, 3}});
  // With no line left to load, the call reports false and the estimate loaded before stays active.
  EXPECT_FALSE(await(cart()->loadQuotationIntoCart(onlyGone)));
  EXPECT_EQ(cartState().activeQuotationId, id);
}

// Loaded, held, loaded again from the list and sold: the held cart still carries the estimate, so selling it too
// is refused inside the bill's transaction, and the stock goes once.
TEST_F(QuotationLoadingTest, AnEstimateHeldAndSoldMeanwhileIsNotBilledASecondTime) {
  const Item rice = insertItem({.name = QStringLiteral("Rice"), .price = 55, .stockQty = 30});
  const std::int64_t id = insertQuotation(330, {{rice.id, QStringLiteral("Rice"), 55, 6}});
  ASSERT_TRUE(await(cart()->loadQuotationIntoCart(id)));
  ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("Estimate"))));
  // This copy is taken before the sale, so it can still be recalled after the estimate has been
  // billed.
  const HeldCart held = await(container->read(heldBillsRepositoryProvider)->readAll()).front();

  // Holding does not convert the estimate, so it can be loaded a second time. Only the checkout
  // below links it to a bill.
  ASSERT_TRUE(await(cart()->loadQuotationIntoCart(id)));
  const std::optional<CheckoutResult> first = await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(first);
  EXPECT_EQ(await(QuotationRepository(*database()).getQuotationWithItems(id))->quotation.convertedBillId,
            first->bill.id);

  // Recalling succeeds although the estimate is converted by now, which leaves the refusal to the
  // checkout.
  ASSERT_TRUE(await(cart()->recallHeldBill(held)));
  EXPECT_EQ(cartState().activeQuotationId, id);
  // A plain try block allows the message to be checked as well as the type. An exception of
  // another type is not caught here and fails the test.
  try {
    await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
    ADD_FAILURE() << "the estimate was billed a second time";
  } catch (const CheckoutRefused& refused) {
    EXPECT_STREQ(refused.what(), "This estimate has already been billed");
  }
  std::shared_ptr<AppDatabase> db = database();
  EXPECT_EQ(await(db->select(db->bills()).get()).size(), 1u);
  // 30 − 6 = 24. A second deduction would leave 18, so the refused checkout must not have touched
  // the stock.
  EXPECT_EQ(await(db->select(db->items()).where(db->items().id.equals(rice.id)).getSingle()).stockQty, 24);
  EXPECT_EQ(cartState().items.size(), 1u) << "the refused cart stays for the cashier";
}

TEST_F(QuotationLoadingTest, AConvertedEstimateChangesNothing) {
  const Customer asha = insertCustomer(QStringLiteral("Asha"), QStringLiteral("98450 12345"));
  // A tagged customer and a line are set up first, so that a refused load which changed either of
  // them would show.
  container->notifier(selectedBillingCustomerProvider)->set(asha);
  cart()->addItem(customCartItem(-1, QStringLiteral("Tea"), 20));
  const std::int64_t id = insertQuotation(200, {{std::nullopt, QStringLiteral("Fitting"), 200, 1}},
                                          {.customerPhone = std::optional<QString>("9000000000")});
  const QuotationRepository estimates(*database());
  ASSERT_TRUE(await(estimates.markConverted(id, 41)));
  // The fixture holds a single estimate, so id + 100 matches no row. Marking and loading both
  // report that as false and do not throw.
  EXPECT_FALSE(await(estimates.markConverted(id + 100, 41))) << "no estimate to mark";
  EXPECT_EQ(await(estimates.getQuotationWithItems(id))->quotation.convertedBillId, 41);
  EXPECT_FALSE(await(cart()->loadQuotationIntoCart(id)));
  EXPECT_FALSE(await(cart()->loadQuotationIntoCart(id + 100)));
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Tea"));
  EXPECT_EQ(tagged(), asha);
}

// An id is tried against the customers, and a phone is compared by its digits: "(984) 501-2345"
// and " 98450 12345 " both come down to 9845012345. The old tag is dropped only when an unknown
// phone comes with a name; an estimate that identifies nobody leaves it alone.
TEST_F(QuotationLoadingTest, TheEstimatesCustomerIsTaggedByIdOrPhone) {
  const Customer asha = insertCustomer(QStringLiteral("Asha"), QStringLiteral("(984) 501-2345"));
  const Customer ravi = insertCustomer(QStringLiteral("Ravi"), QStringLiteral("9000011111"));
  const std::vector<Line> lines{{std::nullopt, QStringLiteral("Fitting"), 200, 1}};
  // Where a match is expected, taggedBefore is the other customer, so that a load which does
  // nothing cannot pass.
  struct Case {
    std::string name;
    QuotationsCompanion customer;
    std::optional<Customer> taggedBefore;
    std::optional<Customer> taggedAfter;
  };
  const std::vector<Case> cases{
      {"by id", {.customerId = std::optional<std::int64_t>(ravi.id)}, asha, ravi},
      {"by id of a deleted customer", {.customerId = std::optional<std::int64_t>(999)}, asha, asha},
      {"by phone written another way", {.customerPhone = std::optional<QString>(" 98450 12345 ")}, ravi, asha},
      {"an unknown phone with a name",
       {.customerName = std::optional<QString>("Walk-in"), .customerPhone = std::optional<QString>("7777")},
       asha,
       std::nullopt},
      {"an unknown phone without a name", {.customerPhone = std::optional<QString>("7777")}, asha, asha},
      {"no phone", {.customerName = std::optional<QString>("Walk-in")}, asha, asha},
  };
  for (const Case& c : cases) {
    cart()->clearCart();
    // Set after the cart is cleared, so the starting tag holds whatever clearing does to it.
    container->notifier(selectedBillingCustomerProvider)->set(c.taggedBefore);
    ASSERT_TRUE(await(cart()->loadQuotationIntoCart(insertQuotation(200, lines, c.customer)))) << c.name;
    EXPECT_EQ(tagged(), c.taggedAfter) << c.name;
  }
}

}  // namespace
}  // namespace morvado
