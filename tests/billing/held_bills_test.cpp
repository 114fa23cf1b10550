/*
 * Runs the holding of bills against a real cart, repository and database. Holding a cart writes a
 * row to held_bills and empties the cart; recalling turns that row back into cart lines and
 * deletes it, so a bill is either held or in the cart, even when a step fails or other input
 * arrives meanwhile. Orders of restaurant tables live in the same database table, one row for each
 * table id, and are saved, loaded and cleared through the repository. Lines are stored as JSON and
 * joined with the current catalogue when read.
 */
#include "features/billing/data/held_bills_repository.h"

#include "billing/register_fixture.h"
#include "core/database/generated/customers_table.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/cart_lines.h"
#include "support/wait_until.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace morvado {
namespace {

using testing::await;
using testing::RegisterTest;

// Starts a task and keeps its result where the test can wait for it.
template <class T>
Task<void> keepResult(Task<T> task, std::optional<T>* result) {
  // The result is filled only after the task has finished, so has_value() doubles as the sign of
  // completion. The optional that the pointer names must outlive the spawned task.
  T value = co_await std::move(task);
  result->emplace(std::move(value));
}

class HeldBillsTest : public RegisterTest {
 protected:
  std::shared_ptr<HeldBillsRepository> heldBills() { return container->read(heldBillsRepositoryProvider); }

  std::vector<HeldBill> rows() {
    // Sorted by id, so rows()[0] is the row inserted first.
    std::shared_ptr<AppDatabase> db = database();
    return await(db->select(db->heldBills()).orderBy({db->heldBills().id.asc()}).get());
  }

  // The parked bills as the register's recall list shows them, once the watch has them.
  std::vector<HeldCart> parkedBills(std::size_t expected) {
    container->read(heldBillsProvider);
    // The list follows the database through a watch and may lag behind a write, hence the wait for
    // the expected size. EXPECT is used because gtest's ASSERT macros need a function that returns
    // void.
    EXPECT_TRUE(testing::waitUntil([&] { return container->read(heldBillsProvider).size() == expected; }));
    return container->read(heldBillsProvider);
  }

  Customer insertCustomer(const QString& name, const QString& phone) {
    std::shared_ptr<AppDatabase> db = database();
    const std::int64_t id = await(db->insert(db->customers(), CustomersCompanion::insert(name, phone)));
    // Reads the stored row back, so that comparing it with the selected customer covers every
    // column, defaults included.
    return await(db->select(db->customers()).where(db->customers().id.equals(id)).getSingle());
  }
};

TEST_F(HeldBillsTest, HoldParksTheCartAndRecallTakesItBackOnce) {
  const Item tea = insertItem({.name = QStringLiteral("Tea"), .price = 20, .stockQty = 7});
  const Customer asha = insertCustomer(QStringLiteral("Asha"), QStringLiteral("9845012345"));
  container->notifier(selectedBillingCustomerProvider)->set(asha);
  cart()->addItem(tea, 3);
  cart()->addItem(customCartItem(-1, QStringLiteral("Repair"), 150));
  cart()->setOrderType(OrderType::takeaway);
  cart()->setDiscount(rs("80"));
  // 80 of plain discount and 50 points at 1 each make 130. Holding takes the points out again, so
  // the row stores 80 and the recalled cart has no points redeemed.
  cart()->redeemPoints(50, 1);  // the bill discount is now 130, points included
  settle();

  const std::optional<std::int64_t> heldId = await(cart()->holdBill(QStringLiteral("Bill #1")));
  ASSERT_TRUE(heldId);
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_EQ(container->read(selectedBillingCustomerProvider), std::nullopt);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].label, QStringLiteral("Bill #1"));
  EXPECT_EQ(rows()[0].discount, 80) << "the points redemption is not held";
  EXPECT_EQ(rows()[0].customerId, asha.id);
  EXPECT_EQ(rows()[0].orderType, QStringLiteral("takeaway"));
  EXPECT_EQ(rows()[0].tableId, std::nullopt);

  const std::vector<HeldCart> parked = parkedBills(1);
  ASSERT_TRUE(parked[0].isReadable());
  EXPECT_EQ(parked[0].lines()[0].item.stockQty, 7) << "lines come back with the live catalogue";

  // A successful recall brings back lines, discount, order type and customer together, and removes
  // the row.
  EXPECT_TRUE(await(cart()->recallHeldBill(parked[0])));
  ASSERT_EQ(cartState().items.size(), 2u);
  EXPECT_EQ(cartState().items[0].quantity, 3);
  EXPECT_EQ(cartState().discount, rs("80"));
  EXPECT_EQ(cartState().pointsRedeemed, 0);
  EXPECT_EQ(cartState().orderType, OrderType::takeaway);
  EXPECT_EQ(container->read(selectedBillingCustomerProvider), asha);
  EXPECT_TRUE(rows().empty());

  // The cart is emptied first, so that the refusal below is due to the missing row and not to a
  // cart already in use.
  cart()->clearCart();
  EXPECT_FALSE(await(cart()->recallHeldBill(parked[0]))) << "a bill already recalled comes back no second time";
  EXPECT_TRUE(cartState().items.empty());
}

TEST_F(HeldBillsTest, RecallWaitsForAnEmptyCartAndKeepsBothMeanwhile) {
  cart()->addItem(customCartItem(-1, QStringLiteral("Repair"), 150));
  settle();
  ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("Held Bill"))));
  // The cart now holds something other than the parked bill. A recall must neither merge the two
  // nor replace the Service line, and the row has to stay for later.
  cart()->addItem(customCartItem(-2, QStringLiteral("Service"), 300));
  settle();

  EXPECT_FALSE(await(cart()->recallHeldBill(parkedBills(1)[0])));
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Service"));
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(HeldBillsTest, AnUnreadableHeldCartIsRefusedAndStaysHeld) {
  std::shared_ptr<AppDatabase> db = database();
  // JSON cut off in the middle, which cannot be parsed into lines.
  await(
      db->insert(db->heldBills(), HeldBillsCompanion::insert(QStringLiteral("Bill #1"), QStringLiteral("[{\"id\":"))));
  const Customer asha = insertCustomer(QStringLiteral("Asha"), QStringLiteral("9845012345"));
  // A customer is chosen beforehand to show that the refused recall leaves the selection alone as
  // well as the cart.
  container->notifier(selectedBillingCustomerProvider)->set(asha);

  const std::vector<HeldCart> parked = parkedBills(1);
  ASSERT_FALSE(parked[0].isReadable());
  EXPECT_FALSE(parked[0].readError().isEmpty());
  // An unreadable bill throws, unlike a recall into a full cart, which returns false. The row
  // keeps its text unchanged.
  EXPECT_THROW(await(cart()->recallHeldBill(parked[0])), HeldCartReadError);

  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].itemsJson, QStringLiteral("[{\"id\":"));
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_EQ(container->read(selectedBillingCustomerProvider), asha);
}

TEST_F(HeldBillsTest, AFailedHoldOrRecallChangesNothing) {
  cart()->addItem(customCartItem(-1, QStringLiteral("Repair"), 150));
  settle();
  ASSERT_TRUE(await(cart()->holdBill(QStringLiteral("Bill #1"))));
  // Copied while the database is still open, since the list cannot be relied on after the close
  // below.
  const HeldCart held = parkedBills(1)[0];
  cart()->addItem(customCartItem(-2, QStringLiteral("Service"), 300));
  settle();

  await(database()->close());
  EXPECT_ANY_THROW(await(cart()->holdBill(QStringLiteral("Bill #2"))));
  ASSERT_EQ(cartState().items.size(), 1u) << "a failed hold keeps the cart";
  // Without this the recall would be turned down because of the full cart and would not get as far
  // as the closed database.
  cart()->clearCart();
  EXPECT_ANY_THROW(await(cart()->recallHeldBill(held)));
  EXPECT_TRUE(cartState().items.empty()) << "a bill still held is not also in the cart";

  // Makes the provider open the database anew. The held row is still there, and the recall that
  // failed before now succeeds, so the failure left no lock on the cart.
  container->invalidate(appDatabaseProvider);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_TRUE(await(cart()->recallHeldBill(held))) << "the cart takes changes again";
  EXPECT_EQ(cartState().items.size(), 1u);
}

TEST_F(HeldBillsTest, ACartBeingHeldOrRecalledTakesNoChanges) {
  cart()->addItem(customCartItem(-1, QStringLiteral("Repair"), 150));
  settle();
  databasePause.arm(QStringLiteral("INSERT INTO \"held_bills\""));
  // The outer optional tells whether the task has finished, the inner one is what holdBill
  // returned.
  std::optional<std::optional<std::int64_t>> heldId;
  spawn(keepResult(cart()->holdBill(QStringLiteral("Bill #1")), &heldId));
  // The hold is now stopped at its INSERT, with the cart's lines already on their way to the row.
  // A line accepted at this point would be missing from the held bill and lost when the cart is
  // emptied, so adding, remote lines and checkout are all turned away.
  ASSERT_EVENTUALLY(databasePause.reached());
  cart()->addItem(customCartItem(-2, QStringLiteral("Service"), 300));
  EXPECT_FALSE(cart()->appendRemoteLines({{.item = customCartItem(-3, QStringLiteral("Tea"), 20), .quantity = 1}}));
  EXPECT_FALSE(cart()->beginCheckout());
  databasePause.release();
  ASSERT_EVENTUALLY(heldId.has_value());
  EXPECT_TRUE(*heldId);
  EXPECT_TRUE(cartState().items.empty()) << "nothing was added that the held bill lacks";

  databasePause.arm(QStringLiteral("DELETE FROM \"held_bills\""));
  const HeldCart held = parkedBills(1)[0];
  std::optional<bool> recalled;
  spawn(keepResult(cart()->recallHeldBill(held), &recalled));
  ASSERT_EVENTUALLY(databasePause.reached());
  // The cart is still empty here, so it is the running recall that refuses the line. Accepting it
  // would mix Coffee into the bill being brought back.
  EXPECT_FALSE(cart()->appendRemoteLines({{.item = customCartItem(-4, QStringLiteral("Coffee"), 30), .quantity = 1}}));
  databasePause.release();
  ASSERT_EVENTUALLY(recalled.has_value());
  EXPECT_TRUE(*recalled);
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Repair"));
}

TEST_F(HeldBillsTest, TableOrdersKeepTheirPrintMarksUntilTheirLinesChange) {
  const Item tea = insertItem({.name = QStringLiteral("Tea"), .price = 20});
  const std::vector<CartItem> twoTeas{{.item = tea, .quantity = 2}};
  // The text of the lines last sent to the kitchen, kept beside the order's own lines so that
  // later saves can be compared with it.
  const QString sentText = HeldCartCodec::encode(twoTeas);
  await(heldBills()->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"), twoTeas, Money(), std::nullopt,
                                      OrderType::dineIn, sentText));
  std::shared_ptr<AppDatabase> db = database();
  const QDateTime printed = QDateTime::fromSecsSinceEpoch(1765000000);
  // The print marks are written straight to the row, as if the bill for the table had been printed
  // with number 57 reserved.
  await(db->update(db->heldBills(),
                   HeldBillsCompanion{.billPrintedAt = std::optional<QDateTime>(printed),
                                      .reservedBillNumber = std::optional<std::int64_t>(57)},
                   db->heldBills().tableId.equals(QStringLiteral("t1"))));

  // Same lines, but another discount, customer and order type. The print time stays because the
  // lines did not change; the other three are overwritten, so the missing order type clears
  // dineIn.
  await(heldBills()->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"), twoTeas, rs("5"), 3, std::nullopt));
  ASSERT_EQ(rows().size(), 1u) << "one row per table";
  EXPECT_EQ(rows()[0].billPrintedAt, printed);
  EXPECT_EQ(rows()[0].lastKotItemsJson, sentText) << "kept when no sent lines are given";
  EXPECT_EQ(rows()[0].discount, 5);
  EXPECT_EQ(rows()[0].customerId, 3);
  EXPECT_EQ(rows()[0].orderType, std::nullopt);

  const std::vector<CartItem> threeTeas{{.item = tea, .quantity = 3}};
  // A third tea makes the printed bill out of date, so the print time is cleared. The reserved
  // number 57 is kept for the next printing.
  await(heldBills()->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"), threeTeas, Money(), std::nullopt,
                                      std::nullopt, HeldCartCodec::encode(threeTeas)));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].billPrintedAt, std::nullopt);
  EXPECT_EQ(rows()[0].reservedBillNumber, 57);
  EXPECT_EQ(rows()[0].lastKotItemsJson, HeldCartCodec::encode(threeTeas));

  // Updates an existing row and never creates one, so a table with no order stays without a row.
  await(heldBills()->setLastKot(QStringLiteral("t9"), threeTeas));
  EXPECT_EQ(rows().size(), 1u) << "no row for a table without an order";
  await(heldBills()->clearTableSession(QStringLiteral("t1")));
  EXPECT_TRUE(rows().empty());
}

TEST_F(HeldBillsTest, TableOrdersLoadWithTheLiveCatalogueAndNeverListAsParkedBills) {
  const Item tea = insertItem({.name = QStringLiteral("Tea"), .price = 20, .stockQty = 4});
  const Item gone = insertItem({.name = QStringLiteral("Samosa"), .price = 15, .stockQty = 9});
  await(heldBills()->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"),
                                      {{.item = tea, .quantity = 1}, {.item = gone, .quantity = 2}}, Money(), std::nullopt,
                                      std::nullopt));
  // Held without a table id, which is what sets a parked bill apart from a table order.
  await(heldBills()->hold(std::nullopt, {{.item = tea, .quantity = 1}}, QStringLiteral("Bill #1"), std::nullopt, Money()));
  std::shared_ptr<AppDatabase> db = database();
  // The catalogue changes after both orders were saved: the samosa disappears and the tea stock
  // goes from 4 to 11. Loading has to show 11 for the tea, and the samosa by its saved name with a
  // stock of 0 in place of the 9 it had.
  await(db->deleteWhere(db->items(), db->items().id.equals(gone.id)));
  await(db->update(db->items(), ItemsCompanion{.stockQty = 11.0}, db->items().id.equals(tea.id)));

  const std::optional<HeldCart> table = await(heldBills()->loadTableSession(QStringLiteral("t1")));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->lines().size(), 2u);
  EXPECT_EQ(table->lines()[0].item.stockQty, 11);
  EXPECT_EQ(table->lines()[1].item.stockQty, 0) << "a deleted item still loads";
  EXPECT_EQ(table->lines()[1].item.name, QStringLiteral("Samosa"));
  EXPECT_EQ(await(heldBills()->loadTableSession(QStringLiteral("t2"))), std::nullopt);

  const std::vector<HeldCart> parked = parkedBills(1);
  EXPECT_EQ(parked[0].row().label, QStringLiteral("Bill #1"));
  // This provider lists every held row, the table order first as it was saved first, whereas
  // parkedBills() above leaves the table order out.
  const std::vector<HeldCart>& all = container->read(heldCartsProvider).valueOr({});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].row().tableId, QStringLiteral("t1"));
}

}  // namespace
}  // namespace morvado
