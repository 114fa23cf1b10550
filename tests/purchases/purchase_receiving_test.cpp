/*
 * Checks what receiving a purchase order does to stock, cost prices, stock movements and the
 * order's status, and how draft orders gather lines and are deleted. The fixture opens both
 * repositories on one register database, gives the orders a fake clock and saves one supplier for
 * the tests to order from. A test adds items, builds a draft through the repository, receives or
 * deletes it, then reads the tables back from the same database. Raw SQL sets up states such as a
 * stored cost price, a removed item or a failing update.
 */
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/supplier_repository.h"

#include "core/database/generated/stock_movements_table.h"
#include "core/database/select_query.h"
#include "support/fake_clock.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class PurchaseReceivingTest : public RegisterDatabaseTest {
 protected:
  // Members are built in the order they are declared. The clock has to come before orders, which
  // takes it, and suppliers before supplier, whose initializer already saves a row through it.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 12, 10), QTime(11, 30)));
  SupplierRepository suppliers{*db};
  PurchaseOrderRepository orders{*db, clock};
  std::int64_t supplier = await(suppliers.save({.name = QStringLiteral("Sharma Traders")}));

  std::vector<StockMovement> movements() const {
    return await(db->select(db->stockMovements()).orderBy({db->stockMovements().id.asc()}).get());
  }
  // The id must belong to a stored order, because the optional is dereferenced without a check.
  PurchaseOrder order(std::int64_t id) const {
    return *await(db->select(db->purchaseOrders()).where(db->purchaseOrders().id.equals(id)).getSingleOrNull());
  }
  // Watches the order's lines, waits for the first delivery and returns it. The listener writes to
  // latest by reference, so latest is declared first and outlives the subscription. A timeout is
  // recorded as a failure and gives an empty list.
  std::vector<PoLine> linesOf(std::int64_t orderId) const {
    std::optional<std::vector<PoLine>> latest;
    const Subscription watching =
        orders.watchLines(orderId).listen([&](const std::vector<PoLine>& rows) { latest = rows; });
    EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
    return latest.value_or(std::vector<PoLine>{});
  }
};

TEST_F(PurchaseReceivingTest, ReceivingPutsLinesIntoStockAndTakesTheirCosts) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 4});
  const std::int64_t salt = addItem({.name = "Salt", .stock = 1});
  const std::int64_t service = addItem({.name = "Delivery", .unlimited = true});
  const std::int64_t gone = addItem({.name = "Old soap", .stock = 2});
  exec(QStringLiteral("UPDATE items SET cost_price = 18 WHERE id = %1").arg(salt));
  const std::int64_t id = await(orders.create(supplier));
  await(orders.addLine(id, rice, 10, 52.5));
  await(orders.addLine(id, salt, 5, 0));       // free: the cost price stays
  await(orders.addLine(id, service, 1, 150));  // no stock kept, but a cost
  await(orders.addLine(id, gone, 3, 20));
  // The padding matters: the number is later found trimmed in the movement note, and the blank
  // notes are found stored as null.
  await(orders.updateDetails(id, QStringLiteral(" INV-7 "), QStringLiteral("  ")));
  // The item is removed only after its line was added, which leaves a line without an item for
  // receive() to cope with.
  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(gone));

  const std::vector<PoLine> lines = linesOf(id);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(lines[3].item.has_value());
  // In paise: 10 × 52.50 = 52,500 for rice, 0 for the free salt, 15,000 for the delivery and 3 ×
  // 20 = 6,000 for the removed item, whose line still counts.
  EXPECT_EQ(poTotal(lines), Money::fromPaise(52'500 + 15'000 + 6'000));

  ASSERT_TRUE(await(orders.receive(id, QStringLiteral("Meena"))));

  EXPECT_DOUBLE_EQ(item(rice).stockQty, 14);
  EXPECT_EQ(item(rice).costPrice, 52.5);
  EXPECT_DOUBLE_EQ(item(salt).stockQty, 6);
  EXPECT_EQ(item(salt).costPrice, 18.0);
  EXPECT_EQ(item(service).costPrice, 150.0);
  const std::vector<StockMovement> moved = movements();
  ASSERT_EQ(moved.size(), 2u);  // neither the unlimited item nor the removed one moves
  for (const StockMovement& movement : moved) {
    EXPECT_EQ(movement.type, "purchase");
    EXPECT_EQ(movement.refId, id);
    EXPECT_EQ(movement.note, QStringLiteral("Invoice INV-7"));
    EXPECT_EQ(movement.staffName, QStringLiteral("Meena"));
  }
  // Movements are read by ascending id, so the first is the rice line: 4 in stock + 10 received =
  // 14.
  EXPECT_EQ(moved[0].balanceAfter, 14);
  const PurchaseOrder received = order(id);
  EXPECT_EQ(received.status, kReceivedOrderStatus);
  EXPECT_EQ(received.receivedAt, clock->now());
  EXPECT_EQ(received.notes, std::nullopt);

  // Once received it is closed: a second press adds nothing and it cannot be deleted.
  EXPECT_FALSE(await(orders.receive(id, std::nullopt)));
  EXPECT_FALSE(await(orders.deleteDraft(id)));
  EXPECT_DOUBLE_EQ(item(rice).stockQty, 14);
  EXPECT_EQ(movements().size(), 2u);
}

TEST_F(PurchaseReceivingTest, OrderWithoutInvoiceNumberMovesStockWithoutNote) {
  const std::int64_t rice = addItem({.name = "Rice"});
  const std::int64_t id = await(orders.create(supplier));
  await(orders.addLine(id, rice, 2, 50));
  ASSERT_TRUE(await(orders.receive(id, std::nullopt)));
  ASSERT_EQ(movements().size(), 1u);
  EXPECT_EQ(movements()[0].note, std::nullopt);
}

TEST_F(PurchaseReceivingTest, EmptyOrMissingOrderIsRefusedAndStaysDraft) {
  const std::int64_t empty = await(orders.create(supplier));
  EXPECT_FALSE(await(orders.receive(empty, std::nullopt)));
  EXPECT_EQ(order(empty).status, kDraftOrderStatus);
  // No order has this id; a missing order gives false, just as an empty one does, and does not
  // throw.
  EXPECT_FALSE(await(orders.receive(empty + 100, std::nullopt)));
}

TEST_F(PurchaseReceivingTest, FailureInTheLastStepRollsBackStockCostsAndStatus) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 4});
  const std::int64_t id = await(orders.create(supplier));
  await(orders.addLine(id, rice, 10, 52.5));
  // The trigger aborts an update that sets the status column, so receive() throws when it tries to
  // mark the order. The checks below then find stock still at 4, no cost price and no movement.
  exec(QStringLiteral("CREATE TRIGGER refuse_receipt BEFORE UPDATE OF status ON purchase_orders "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

  EXPECT_ANY_THROW(await(orders.receive(id, std::nullopt)));

  EXPECT_DOUBLE_EQ(item(rice).stockQty, 4);
  EXPECT_EQ(item(rice).costPrice, std::nullopt);
  EXPECT_TRUE(movements().empty());
  EXPECT_EQ(order(id).status, kDraftOrderStatus);
  EXPECT_EQ(order(id).receivedAt, std::nullopt);
}

TEST_F(PurchaseReceivingTest, DraftLinesMergeAndDraftDeletesLeaveStockAlone) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 4});
  const std::int64_t salt = addItem({.name = "Salt", .stock = 1});
  exec(QStringLiteral("UPDATE items SET cost_price = 21 WHERE id = %1").arg(salt));
  // Both rows are read after the cost update, so saltRow carries the cost price 21 into
  // createWithLines().
  const Item riceRow = item(rice);
  const Item saltRow = item(salt);

  // Quantities at or below 0 are left out; the lines take the items' costs.
  const std::int64_t id = await(orders.createWithLines(supplier, {{riceRow, 0}, {saltRow, 3}, {riceRow, -1}}));
  std::vector<PoLine> lines = linesOf(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line.unitCost, 21);
  EXPECT_TRUE(linesOf(await(orders.createWithLines(supplier, {{riceRow, 0}}))).empty());

  // The same item again adds to its line and replaces the cost.
  await(orders.addLine(id, salt, 2, 19.5));
  lines = linesOf(id);
  ASSERT_EQ(lines.size(), 1u);
  // 3 from the draft + 2 added = 5 on a single line, with 19.5 in place of 21.
  EXPECT_EQ(lines[0].line.quantity, 5);
  EXPECT_EQ(lines[0].line.unitCost, 19.5);

  // The second delete further down gives false because the draft is already gone. Salt stays at 1,
  // since the 5 on the draft never reached stock.
  EXPECT_TRUE(await(orders.deleteDraft(id)));
  EXPECT_TRUE(linesOf(id).empty());
  EXPECT_DOUBLE_EQ(item(salt).stockQty, 1);
  EXPECT_FALSE(await(orders.deleteDraft(id)));
}

}  // namespace
}  // namespace morvado::testing
