/*
 * Runs merges, shifts, separations and cancellations through the table service and checks what
 * each leaves behind in the stored sessions, the kitchen tickets and the list of tables. Orders
 * are written straight to the held-bills repository instead of being rung up, so a test can choose
 * discounts, start times and bill numbers exactly. A merged group keeps one session, on its host,
 * while each guest holds only a link to that host; acting on a guest therefore acts on the host's
 * order. Results are read back from the database or the providers after each step, and refused
 * actions are compared with rows taken beforehand.
 */
#include "kitchen/table_register_fixture.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/staff/data/staff_access.h"

namespace morvado::testing {
namespace {

class TableRearrangeTest : public TableRegisterTest {
 protected:
  std::shared_ptr<HeldBillsRepository> heldBills() { return container->read(heldBillsRepositoryProvider); }
  // A table's order as a waiter left it: its lines, discount, start and the kitchen's record.
  void order(const QString& tableId, std::vector<CartItem> lines, double discount, QTime started,
             std::optional<std::int64_t> reserved = std::nullopt, std::vector<CartItem> sent = {}) {
    // The session is labelled with the table's own name, which a later shift has to replace with
    // the new table's.
    const QString name = tables()->table(tableId).name;
    // An empty `sent` is stored as no kitchen record at all, not as an encoded empty list.
    await(heldBills()->saveTableSession(tableId, name, lines, Money::fromRupees(discount), std::nullopt, std::nullopt,
                                        sent.empty() ? std::nullopt : std::optional(HeldCartCodec::encode(sent))));
    // The save above takes neither a start time nor a bill number, so this second call sets both,
    // with the time placed on the clock's current day.
    await(heldBills()->restartTableSession(tableId, QDateTime(clock->now().date(), started), reserved));
  }
  // Inserts the row directly, so nothing is printed and the count of kitchen jobs stays untouched.
  // The ticket's lines are an empty list because these tests look only at its table, label and
  // status.
  void openTicket(const QString& tableId, std::int64_t kotNo, const QString& status = QStringLiteral("open")) {
    KotTicketsCompanion ticket = KotTicketsCompanion::insert(kotNo, QStringLiteral("[]"));
    ticket.tableId = std::optional(tableId);
    ticket.tableLabel = std::optional(tables()->table(tableId).name);
    ticket.status = status;
    await(db()->insert(db()->kotTickets(), std::move(ticket)));
  }
  // Whole rows, so comparing two readings shows a change in any column.
  std::vector<HeldBill> sessions() { return await(db()->select(db()->heldBills()).get()); }
  std::optional<TableOverview> overview(const QString& tableId) {
    return overviewOf(await(loadTableOverviews(*container)), tableId);
  }
  // Reads the link and the occupied flag from the provider's list. An unknown id throws, which
  // fails the test at once.
  const DiningTable& listed(const QString& tableId) {
    for (const DiningTable& table : container->read(diningTablesProvider)) {
      if (table.id == tableId) return table;
    }
    throw std::logic_error("no such table");
  }
};

TEST_F(TableRearrangeTest, AMergedOrderSumsItsLinesAndDiscountsAndKeepsTheEarliestStart) {
  order(QStringLiteral("t2"), {{.item = tea, .quantity = 2}, {.item = coffee, .quantity = 1}}, 10, QTime(12, 5));
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 1}}, 5, QTime(12, 20));
  // The host's bill counts as printed before the merge, so the check further down shows that the
  // merge clears the mark.
  await(heldBills()->markBillPrinted(QStringLiteral("t1"), clock->now()));
  openTicket(QStringLiteral("t2"), 1);
  openTicket(QStringLiteral("t2"), 2, QStringLiteral("billed"));

  // The first table is the guest and the second the host. Tea adds up to 2 + 1 = 3 on one line,
  // the discounts to 10 + 5 = 15, and 12:05 is earlier than 12:20.
  await(tables()->merge(QStringLiteral("t2"), QStringLiteral("t1")));

  const std::optional<HeldBill> host = session(QStringLiteral("t1"));
  ASSERT_TRUE(host);
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t1"))), (QStringList{"Tea 3", "Coffee 1"}));
  EXPECT_DOUBLE_EQ(host->discount, 15);
  EXPECT_EQ(host->heldAt, QDateTime(clock->now().date(), QTime(12, 5)));
  EXPECT_FALSE(host->billPrintedAt);
  EXPECT_FALSE(session(QStringLiteral("t2")));
  EXPECT_EQ(listed(QStringLiteral("t2")).mergedInto, QStringLiteral("t1"));
  // The open ticket follows the order; the billed one stays where it was.
  EXPECT_EQ(tickets()[0].tableId, QStringLiteral("t1"));
  EXPECT_EQ(tickets()[0].tableLabel, QStringLiteral("Table 1"));
  EXPECT_EQ(tickets()[1].tableId, QStringLiteral("t2"));

  const std::optional<TableOverview> guest = overview(QStringLiteral("t2"));
  EXPECT_EQ(guest->displayName(), QStringLiteral("Table 2 (with Table 1)"));
  EXPECT_EQ(guest->stage(), TableStage::occupied);
  // Three teas at 20 and a coffee at 40 make 100; less the discount of 15 that is 85 rupees, or
  // 8500 paise. The guest reports its host's total.
  EXPECT_EQ(guest->runningTotal(), Money::fromPaise(8500));
  EXPECT_EQ(overview(QStringLiteral("t1"))->displayName(), QStringLiteral("Table 1 + Table 2"));
  EXPECT_EQ(tables()->hostOf(QStringLiteral("t2")), QStringLiteral("t1"));
}

TEST_F(TableRearrangeTest, MergingIntoAnEmptyTableGivesItTheOrderItsStartAndItsBillNumber) {
  order(QStringLiteral("t3"), {{.item = dosa, .quantity = 1}}, 0, QTime(11, 0), 41, {{.item = dosa, .quantity = 1}});
  order(QStringLiteral("t5"), {{.item = tea, .quantity = 1}}, 0, QTime(11, 30), 40);
  await(tables()->merge(QStringLiteral("t5"), QStringLiteral("t3")));
  // Both orders hold a number: 41 on the host t3 and 40 on the guest t5. The host's stays although
  // the other is lower.
  EXPECT_EQ(session(QStringLiteral("t3"))->reservedBillNumber, 41) << "the host's number wins";

  await(tables()->merge(QStringLiteral("t3"), QStringLiteral("t6")));  // a host with a guest joins an empty table
  const std::optional<HeldBill> moved = session(QStringLiteral("t6"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->reservedBillNumber, 41);
  EXPECT_EQ(moved->heldAt, QDateTime(clock->now().date(), QTime(11, 0)));
  EXPECT_EQ(linesOf(HeldCartCodec::decode(*moved->lastKotItemsJson)), QStringList{"Dosa 1"});
  // The guest t5 is linked to t6 directly and not through t3, so a link leads straight to the
  // table that holds the order.
  EXPECT_EQ(listed(QStringLiteral("t5")).mergedInto, QStringLiteral("t6")) << "its guest follows it";

  // Into one of its own guests: nothing happens. An order-less table only gets the link.
  const std::vector<HeldBill> before = sessions();
  await(tables()->merge(QStringLiteral("t6"), QStringLiteral("t5")));
  await(tables()->merge(QStringLiteral("t4"), QStringLiteral("t6")));
  EXPECT_EQ(sessions(), before);
  EXPECT_EQ(listed(QStringLiteral("t4")).mergedInto, QStringLiteral("t6"));
  // t4 is already a guest of t6 and must be separated before it can join another table.
  EXPECT_THROW(await(tables()->merge(QStringLiteral("t4"), QStringLiteral("t1"))), TableStateError);

  // Separating a guest removes its link alone; the shared order stays with the host.
  await(tables()->unmerge(QStringLiteral("t4")));
  EXPECT_EQ(overview(QStringLiteral("t4"))->stage(), TableStage::vacant);
  EXPECT_TRUE(overview(QStringLiteral("t6"))->hasOrder());
}

TEST_F(TableRearrangeTest, AShiftMovesTheOrderWholeAndRefusesATableThatHasOneChangingNothing) {
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 2}}, 3, QTime(12, 0), 9);
  order(QStringLiteral("t2"), {{.item = coffee, .quantity = 1}}, 0, QTime(12, 10));
  await(tables()->merge(QStringLiteral("t4"), QStringLiteral("t1")));
  openTicket(QStringLiteral("t1"), 1);

  // Taken after the merge and the ticket, so only the refused shift lies between these rows and
  // the later ones.
  const std::vector<HeldBill> before = sessions();
  const std::vector<KotTicket> ticketsBefore = tickets();
  // Caught by hand because the wording is checked too; it has to name the occupied table and point
  // to merging.
  try {
    await(tables()->shift(QStringLiteral("t1"), QStringLiteral("t2")));
    FAIL() << "an occupied table was taken";
  } catch (const TableStateError& refused) {
    EXPECT_STREQ(refused.what(), "Table 2 already has an order. Merge instead.");
  }
  EXPECT_EQ(sessions(), before);
  EXPECT_EQ(tickets(), ticketsBefore);
  EXPECT_THROW(await(tables()->shift(QStringLiteral("t6"), QStringLiteral("t5"))), TableStateError);  // no order

  // Moving a guest moves its host's order; the guests follow it.
  await(tables()->shift(QStringLiteral("t4"), QStringLiteral("t5")));
  // t4 has no order of its own, so the shift takes the one on its host t1. The row on t5 keeps
  // number 9 and the discount of 3 but gets the new table's label, and t4 is linked again to t5.
  EXPECT_FALSE(session(QStringLiteral("t1")));
  const std::optional<HeldBill> moved = session(QStringLiteral("t5"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->label, QStringLiteral("Table 5"));
  EXPECT_EQ(moved->reservedBillNumber, 9);
  EXPECT_DOUBLE_EQ(moved->discount, 3);
  EXPECT_EQ(tickets()[0].tableId, QStringLiteral("t5"));
  EXPECT_EQ(listed(QStringLiteral("t4")).mergedInto, QStringLiteral("t5"));
  EXPECT_FALSE(listed(QStringLiteral("t1")).occupied);
  EXPECT_TRUE(listed(QStringLiteral("t5")).occupied);
}

// The order has two teas the kitchen knows of and a dosa it was never sent. Both attempts name the
// guest t3, though the session is on t1.
TEST_F(TableRearrangeTest, ACancelNeedsAManagerTellsTheKitchenAndFreesTheTable) {
  order(QStringLiteral("t1"), {{.item = tea, .quantity = 2}, {.item = dosa, .quantity = 1}}, 0, QTime(12, 0), 5,
        {{.item = tea, .quantity = 2}});
  await(tables()->merge(QStringLiteral("t3"), QStringLiteral("t1")));
  openTicket(QStringLiteral("t1"), 1);

  container->notifier(canManageProvider)->set(false);
  try {
    await(tables()->cancelOrder(QStringLiteral("t3"), std::nullopt));
    FAIL() << "a cashier cancelled an order";
  } catch (const TableStateError& refused) {
    EXPECT_STREQ(refused.what(), "Only an owner or admin can cancel a table order.");
  }
  EXPECT_TRUE(session(QStringLiteral("t1")));
  // The refusal comes before anything is printed, so the kitchen hears nothing of it.
  EXPECT_EQ(kitchenJobs(), 0u);

  container->notifier(canManageProvider)->set(true);
  await(tables()->cancelOrder(QStringLiteral("t3"), QStringLiteral("Ravi")));
  EXPECT_FALSE(session(QStringLiteral("t1")));
  // The ticket's row is kept and only its status changes.
  EXPECT_EQ(tickets()[0].status, QStringLiteral("cancelled"));
  ASSERT_EQ(kitchenJobs(), 1u);
  // Each sent job is a pair of queue and bytes; the last one is the cancellation slip.
  const QByteArray slip = queues->sent.back().second;
  EXPECT_TRUE(slip.contains("KOT - CANCELLED"));
  EXPECT_TRUE(slip.contains("Tea")) << "what the kitchen was sent";
  EXPECT_FALSE(slip.contains("Dosa")) << "never sent, so not cancelled either";
  EXPECT_TRUE(slip.contains("By: Ravi"));
  // Cancelling also dissolves the merge, so the guest is free along with its host.
  EXPECT_FALSE(listed(QStringLiteral("t3")).mergedInto);
  EXPECT_FALSE(listed(QStringLiteral("t1")).occupied);
  EXPECT_EQ(tickets().size(), 1u) << "a cancellation slip is no ticket";
}

}  // namespace
}  // namespace morvado::testing
