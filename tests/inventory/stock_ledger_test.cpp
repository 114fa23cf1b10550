/*
 * Drives StockLedger on a register database and reads back what a change leaves behind: the item's
 * level, its rows in stock_movements and its stock notice. A test adds items and perhaps recipe
 * lines, awaits a ledger call to its end and then compares the stored rows. The tests go from
 * single changes, through failures and callers' transactions, to recipes, many changes at once,
 * notices, counts and the history query. Their shared rule is that level, movement and notice
 * agree after success and are untouched after a failure.
 */
#include "features/inventory/data/stock_ledger.h"

#include "core/database/batch.h"
#include "core/database/generated/app_notifications_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "features/notifications/data/app_notifier.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvado::testing {
namespace {

class StockLedgerTest : public RegisterDatabaseTest {
 protected:
  // Sorted by id, so that index 0 is the oldest movement and back() the latest. Checks such as
  // moves[0] and moves[1] rely on this; without the order the database could return the rows in
  // another sequence.
  std::vector<StockMovement> movementsOf(std::int64_t itemId) const {
    return await(db->select(db->stockMovements())
                     .where(db->stockMovements().itemId.equals(itemId))
                     .orderBy({db->stockMovements().id.asc()})
                     .get());
  }
  // Looks up one row by the item's dedupe key and gives nullopt when there is none. Low-stock and
  // out-of-stock notices share that key, so the same lookup follows an item when its notice
  // changes from one kind to the other.
  std::optional<AppNotification> stockNotice(std::int64_t itemId) const {
    return await(db->select(db->appNotifications())
                     .where(db->appNotifications().dedupeKey.equals(AppNotifier::stockKey(itemId)))
                     .getSingleOrNull());
  }
  // Stores the quantity used by one unit of the dish. The ids go in as given: tests use this to
  // store a line whose ingredient is the dish itself, and lines for dish 999, which has no item
  // row.
  void addRecipeLine(std::int64_t dish, std::int64_t ingredient, double quantity) const {
    await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(dish, ingredient, quantity)));
  }
  // Makes every insert into `table` fail, as a full disk or a broken file would.
  void failInsertsInto(const QString& table) const {
    // In SQLite, RAISE(ABORT) backs out the failing statement but leaves the transaction open with
    // its earlier writes. A stock update made before the refused insert is therefore undone only
    // if the transaction around it is rolled back, which is what the failure test checks. The
    // single arg() call fills both places of %1.
    exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(table));
  }
};

TEST_F(StockLedgerTest, AdjustMovesTheStockAndLeavesOneMovementWithIt) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 20});

  // The result is the level after the change: 20 - 3 = 17 here, then 17 + 5.5 = 22.5 below. Notes
  // and staff names are treated differently: a blank note is stored as null and " restock " is
  // trimmed, while " Asha " keeps its spaces.
  EXPECT_EQ(await(StockLedger::adjust(*db, {.itemId = rice,
                                            .delta = -3,
                                            .type = StockMovementType::sale,
                                            .refId = 7,
                                            .note = QStringLiteral("   "),
                                            .staffName = QStringLiteral(" Asha ")})),
            17.0);
  EXPECT_EQ(
      await(StockLedger::adjust(
          *db,
          {.itemId = rice, .delta = 5.5, .type = StockMovementType::stockIn, .note = QStringLiteral(" restock ")})),
      22.5);

  EXPECT_EQ(item(rice).stockQty, 22.5);
  const std::vector<StockMovement> moves = movementsOf(rice);
  ASSERT_EQ(moves.size(), 2U);
  EXPECT_EQ(moves[0].change, -3.0);
  EXPECT_EQ(moves[0].balanceAfter, 17.0);
  EXPECT_EQ(moves[0].type, QStringLiteral("sale"));
  EXPECT_EQ(moves[0].refId, 7);
  EXPECT_EQ(moves[0].note, std::nullopt);
  EXPECT_EQ(moves[0].staffName, QStringLiteral(" Asha "));
  EXPECT_EQ(moves[1].type, QStringLiteral("stock_in"));
  EXPECT_EQ(moves[1].balanceAfter, 22.5);
  EXPECT_EQ(moves[1].refId, std::nullopt);
  EXPECT_EQ(moves[1].note, QStringLiteral("restock"));
  EXPECT_EQ(moves[1].staffName, std::nullopt);
}

TEST_F(StockLedgerTest, AdjustWritesNothingForAZeroChangeAMissingItemOrUnlimitedStock) {
  // Stock 4 is low: any notice check would raise a notice.
  const std::int64_t tracked = addItem({.name = "Soap", .stock = 4});
  const std::int64_t unlimited = addItem({.name = "Dosa", .stock = 4, .unlimited = true});
  const struct {
    const char* name;
    std::int64_t itemId;
    double delta;
  } cases[] = {{"zero change", tracked, 0}, {"missing item", 999, -1}, {"unlimited stock", unlimited, -1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A result of nullopt tells the caller that nothing was changed, which sets these cases apart
    // from a change that ends at a level of 0.
    EXPECT_EQ(await(StockLedger::adjust(*db, {.itemId = test.itemId, .delta = test.delta})), std::nullopt);
  }
  EXPECT_EQ(item(tracked).stockQty, 4.0);
  EXPECT_EQ(item(unlimited).stockQty, 4.0);
  // Counting the whole tables, not one item's rows, also catches a movement or notice stored under
  // the id of the missing item, 999.
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 0);
}

TEST_F(StockLedgerTest, SellingMoreThanTheStockLeavesItNegative) {
  const std::int64_t bread = addItem({.name = "Bread", .stock = 2});
  // The level is not held at zero: 2 - 5 gives -3, and the result, the item row and the movement's
  // balance must agree on it. Stopping at 0 would make the recorded change of -5 disagree with the
  // balance.
  EXPECT_EQ(await(StockLedger::adjust(*db, {.itemId = bread, .delta = -5, .type = StockMovementType::sale})), -3.0);
  EXPECT_EQ(item(bread).stockQty, -3.0);
  EXPECT_EQ(movementsOf(bread).at(0).balanceAfter, -3.0);
}

// A failure after the stock was written, inside the ledger's own transaction.
class StockLedgerFailureTest : public StockLedgerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StockLedgerFailureTest, AFailureAfterTheStockChangeUndoesTheChangeAndItsMovement) {
  const std::int64_t oil = addItem({.name = "Oil", .stock = 12});
  failInsertsInto(QString::fromLatin1(GetParam()));

  // Down to 8: low, so the notice step writes too.
  EXPECT_THROW(await(StockLedger::adjust(*db, {.itemId = oil, .delta = -4, .type = StockMovementType::sale})),
               std::exception);

  EXPECT_EQ(item(oil).stockQty, 12.0);
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 0);
}

// The parameter is the table that refuses its inserts. With stock_movements, the level has to go
// back from 8 to 12. With app_notifications, the movement insert itself is allowed, so the test
// must also find no movement left over.
INSTANTIATE_TEST_SUITE_P(MovementOrNotice, StockLedgerFailureTest,
                         ::testing::Values("stock_movements", "app_notifications"));

// Finishes a recipe sale inside the caller's transaction and then throws, so the failure comes
// from the caller and not from the ledger. The Transaction is taken by value because the coroutine
// keeps its own copy of its parameters; a reference to the lambda's tx would dangle once the
// lambda had returned the task.
Task<void> sellThenFail(Transaction tx, std::int64_t itemId) {
  Task<void> selling =
      StockLedger::adjustWithRecipe(tx, {.itemId = itemId, .delta = -2, .type = StockMovementType::sale, .refId = 1});
  co_await std::move(selling);
  throw std::runtime_error("printer jammed the bill");
}

// Runs two changes through one transaction, awaiting the first before the second starts. It ends
// normally, so both are committed together: 12 - 1 = 11 for the first item and 10 - 1 = 9 for the
// second.
Task<void> sellTwice(Transaction tx, std::int64_t first, std::int64_t second) {
  Task<std::optional<double>> one = StockLedger::adjust(tx, {.itemId = first, .delta = -1});
  co_await std::move(one);
  Task<std::optional<double>> two = StockLedger::adjust(tx, {.itemId = second, .delta = -1});
  co_await std::move(two);
}

TEST_F(StockLedgerTest, ChangesInsideACallersTransactionStandOrFallWithIt) {
  const std::int64_t cake = addItem({.name = "Cake", .stock = 12});
  const std::int64_t flour = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  addRecipeLine(cake, flour, 0.5);

  // Had the sale been kept, two cakes would leave 10 in stock and take 2 x 0.5 = 1 of flour,
  // leaving 9. The old levels and the empty tables show that the ledger's writes belong to the
  // caller's transaction and are not committed on their own.
  EXPECT_THROW(await(db->transaction([cake](Transaction tx) { return sellThenFail(std::move(tx), cake); })),
               std::runtime_error);
  EXPECT_EQ(item(cake).stockQty, 12.0);
  EXPECT_EQ(item(flour).stockQty, 10.0);
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 0);

  await(db->transaction([cake, flour](Transaction tx) { return sellTwice(std::move(tx), cake, flour); }));
  EXPECT_EQ(item(cake).stockQty, 11.0);
  EXPECT_EQ(item(flour).stockQty, 9.0);
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 2);
}

TEST_F(StockLedgerTest, WatchersOfItemsSeeTheNewStock) {
  const std::int64_t tea = addItem({.name = "Tea", .stock = 30});
  // Declared before the subscription because the listener writes through a reference to it. Locals
  // are destroyed in reverse order, so the variable outlives the subscription.
  std::optional<double> shown;
  Subscription watching = db->select(db->items())
                              .where(db->items().id.equals(tea))
                              .watchSingleOrNull()
                              .listen([&shown](const std::optional<Item>& row) { shown = row->stockQty; });
  // Waiting for the first value, 30, before selling shows that the watcher was already running.
  // Otherwise the 26 below could come from a first read made after the sale, which would prove
  // nothing about updates.
  ASSERT_EVENTUALLY_EQ(shown, std::optional<double>(30));

  await(StockLedger::adjust(*db, {.itemId = tea, .delta = -4, .type = StockMovementType::sale}));
  ASSERT_EVENTUALLY_EQ(shown, std::optional<double>(26));
}

TEST_F(StockLedgerTest, ASaleOfARecipeItemMovesItsIngredientsByTheirQuantityPerUnit) {
  // A dish made to order keeps no stock of its own.
  const std::int64_t tea = addItem({.name = "Masala Tea", .unlimited = true});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 10, .sellUnit = "LTR"});
  const std::int64_t sugar = addItem({.name = "Sugar", .stock = 2, .sellUnit = "KGS"});
  const std::int64_t cups = addItem({.name = "Cups", .stock = 100, .unlimited = true});
  addRecipeLine(tea, milk, 0.15);
  // A line that names the dish itself is skipped. It sits between milk and sugar on purpose: if
  // the loop stopped at it instead of going on, sugar would still be at 2.
  addRecipeLine(tea, tea, 1);
  addRecipeLine(tea, sugar, 0.02);
  // Cups have a recipe line and a stock of 100 but are unlimited, so the sale leaves no movement
  // for them, just as a direct adjust of an unlimited item writes nothing.
  addRecipeLine(tea, cups, 1);

  await(StockLedger::adjustWithRecipe(*db, {.itemId = tea,
                                            .delta = -1.5,
                                            .type = StockMovementType::sale,
                                            .refId = 42,
                                            .staffName = QStringLiteral("Ravi")}));

  // Each ingredient moves by delta times its line's quantity: milk by -1.5 x 0.15 = -0.225, from
  // 10 to 9.775, and sugar by -1.5 x 0.02 = -0.03, from 2 to 1.97. These fractions have no exact
  // binary form, hence the comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(item(milk).stockQty, 9.775);
  EXPECT_DOUBLE_EQ(item(sugar).stockQty, 1.97);
  EXPECT_TRUE(movementsOf(tea).empty());
  EXPECT_TRUE(movementsOf(cups).empty());
  const std::vector<StockMovement> milkMoves = movementsOf(milk);
  ASSERT_EQ(milkMoves.size(), 1U);
  EXPECT_DOUBLE_EQ(milkMoves[0].change, -0.225);
  EXPECT_DOUBLE_EQ(milkMoves[0].balanceAfter, 9.775);
  EXPECT_EQ(milkMoves[0].type, QStringLiteral("sale"));
  EXPECT_EQ(milkMoves[0].refId, 42);
  EXPECT_EQ(milkMoves[0].note, QStringLiteral("For Masala Tea"));
  EXPECT_EQ(milkMoves[0].staffName, QStringLiteral("Ravi"));
  // Sugar's line was stored after the dish's own line, which is skipped.
  const std::vector<StockMovement> sugarMoves = movementsOf(sugar);
  ASSERT_EQ(sugarMoves.size(), 1U);
  EXPECT_GT(sugarMoves[0].id, milkMoves[0].id);
}

TEST_F(StockLedgerTest, ATrackedDishMovesWithItsIngredients) {
  const std::int64_t cake = addItem({.name = "Cake", .stock = 6});
  const std::int64_t flour = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  addRecipeLine(cake, flour, 0.5);

  // Unlike the made-to-order tea, this dish has a level of its own, so both rows move: cake 6 - 3
  // = 3 and flour 10 - 3 x 0.5 = 8.5. That makes two movements, one for the dish and one for the
  // ingredient.
  await(StockLedger::adjustWithRecipe(*db, {.itemId = cake, .delta = -3, .type = StockMovementType::sale}));

  EXPECT_EQ(item(cake).stockQty, 3.0);
  EXPECT_EQ(item(flour).stockQty, 8.5);
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 2);
}

TEST_F(StockLedgerTest, IngredientMovementsNameTheDishAndTheReason) {
  const std::int64_t flour = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  const std::int64_t pizza = addItem({.name = "Pizza", .unlimited = true});
  const struct {
    const char* name;
    std::int64_t dish;
    std::optional<QString> note;
    QString expected;
  } cases[] = {
      {"dish without a note", pizza, std::nullopt, QStringLiteral("For Pizza")},
      {"blank note", pizza, QStringLiteral("   "), QStringLiteral("For Pizza")},
      {"void reason", pizza, QStringLiteral(" wrong order "), QStringLiteral("For Pizza · wrong order")},
      {"dish row gone", 999, std::nullopt, QStringLiteral("For item #999")},
  };
  addRecipeLine(pizza, flour, 0.25);
  // Dish 999 has a recipe line but no item row. Its flour still has to move, and with no name to
  // read the note falls back to the id.
  addRecipeLine(999, flour, 0.25);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    await(StockLedger::adjustWithRecipe(
        *db, {.itemId = test.dish, .delta = 2, .type = StockMovementType::voided, .refId = 5, .note = test.note}));
    // Each round adds one movement to flour, so the last row belongs to the current case. A void
    // has a positive delta and gives stock back: 2 x 0.25 = 0.5 a round, which takes flour from 10
    // to 12 after four rounds.
    const StockMovement last = movementsOf(flour).back();
    EXPECT_EQ(last.note, test.expected);
    EXPECT_EQ(last.type, QStringLiteral("void"));
    EXPECT_EQ(last.change, 0.5);
  }
  EXPECT_EQ(item(flour).stockQty, 12.0);
}

TEST_F(StockLedgerTest, AZeroChangeWithARecipeMovesNoIngredient) {
  // Both items start at 5, which counts as low without a threshold of their own. A notice check
  // made in spite of the zero change would therefore show up as a row in app_notifications.
  const std::int64_t tea = addItem({.name = "Tea", .stock = 5});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 5, .sellUnit = "LTR"});
  addRecipeLine(tea, milk, 0.1);
  await(StockLedger::adjustWithRecipe(*db, {.itemId = tea, .delta = 0, .type = StockMovementType::sale}));
  EXPECT_EQ(countRows(QStringLiteral("stock_movements")), 0);
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 0);
}

// One kitchen's catalogue, laid out again for each way of selling it.
struct KitchenItems {
  std::int64_t tea, milk, sugar, cake, flour, soap;
};

// A bill's worth of changes at once leaves exactly what the same changes one by one leave: levels, movements in
// order with their balances, and notices.
TEST_F(StockLedgerTest, ManyChangesAtOnceLeaveWhatTheSameChangesOneByOneLeave) {
  // Builds one full catalogue with its recipes. The suffix tells the two copies apart by name, and
  // since both are built by the same steps, any difference found later comes from how the changes
  // were applied.
  const auto kitchen = [this](const QString& suffix) {
    const KitchenItems items{
        .tea = addItem({.name = "Tea" + suffix, .unlimited = true}),
        .milk = addItem({.name = "Milk" + suffix, .stock = 1, .sellUnit = "LTR"}),
        .sugar = addItem({.name = "Sugar" + suffix, .stock = 2, .sellUnit = "KGS"}),
        .cake = addItem({.name = "Cake" + suffix, .stock = 6, .lowStockThreshold = 4}),
        .flour = addItem({.name = "Flour" + suffix, .stock = 10, .sellUnit = "KGS"}),
        .soap = addItem({.name = "Soap" + suffix, .stock = 12, .lowStockThreshold = 5}),
    };
    addRecipeLine(items.tea, items.milk, 0.25);
    addRecipeLine(items.tea, items.tea, 1);
    addRecipeLine(items.tea, items.sugar, 0.02);
    addRecipeLine(items.cake, items.flour, 0.5);
    addRecipeLine(items.cake, items.milk, 0.1);
    return items;
  };
  // The same dish twice, an ingredient also sold on its own, a change of 0, an item that is gone; milk runs out.
  const auto changes = [](const KitchenItems& items) {
    // Milk is the item to follow, since three sources draw on it: 1, then 0.5 after two teas, 0.4
    // after a cake, 0.1 after its own sale, -0.15 after a tea and -0.35 after two cakes. Keeping
    // the balances right needs the changes applied in list order, each one starting from the level
    // the one before it left.
    std::vector<StockChange> sold;
    for (const auto& [id, delta] : std::vector<std::pair<std::int64_t, double>>{
             {items.tea, -2}, {items.cake, -1}, {items.milk, -0.3}, {items.soap, 0}, {items.tea, -1},
             {999, -1}, {items.soap, -7}, {items.cake, -2}}) {
      sold.push_back({.itemId = id, .delta = delta, .type = StockMovementType::sale, .refId = 7,
                      .staffName = QStringLiteral("Ravi")});
    }
    return sold;
  };
  const KitchenItems oneByOne = kitchen(QString());
  for (const StockChange& change : changes(oneByOne)) await(StockLedger::adjustWithRecipe(*db, change));
  const KitchenItems atOnce = kitchen(QStringLiteral(" 2"));
  await(StockLedger::adjustAllWithRecipes(*db, changes(atOnce)));

  const auto pairs = [](const KitchenItems& a, const KitchenItems& b) {
    return std::vector<std::pair<std::int64_t, std::int64_t>>{
        {a.tea, b.tea}, {a.milk, b.milk}, {a.sugar, b.sugar}, {a.cake, b.cake}, {a.flour, b.flour}, {a.soap, b.soap}};
  };
  for (const auto& [single, batched] : pairs(oneByOne, atOnce)) {
    SCOPED_TRACE(item(single).name.toStdString());
    EXPECT_DOUBLE_EQ(item(batched).stockQty, item(single).stockQty);
    const std::vector<StockMovement> expected = movementsOf(single);
    const std::vector<StockMovement> moved = movementsOf(batched);
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // i and would read past the end of the shorter one.
    ASSERT_EQ(moved.size(), expected.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
      EXPECT_DOUBLE_EQ(moved[i].change, expected[i].change);
      EXPECT_DOUBLE_EQ(moved[i].balanceAfter, expected[i].balanceAfter);
      // Ingredient notes carry the dish's name, so the second copy has "For Tea 2" where the first
      // has "For Tea". Taking out the suffix makes them comparable. The notice title holds the
      // item's name as well and is not compared; the body holds no name and is compared as it is.
      EXPECT_EQ(moved[i].note.value_or(QString()).replace(QStringLiteral(" 2"), QString()), expected[i].note.value_or(QString()));
      EXPECT_EQ(moved[i].staffName, QStringLiteral("Ravi"));
    }
    const std::optional<AppNotification> notice = stockNotice(batched);
    const std::optional<AppNotification> wanted = stockNotice(single);
    ASSERT_EQ(notice.has_value(), wanted.has_value());
    if (notice) {
      EXPECT_EQ(notice->kind, wanted->kind);
      EXPECT_EQ(notice->body, wanted->body);
    }
  }
  // Three teas take 3 x 0.25, three cakes take 3 x 0.1 and the direct sale takes 0.3, which leaves
  // -0.35. Cake ends at 6 - 3 = 3, under its level of 4, so its notice is of the low kind.
  EXPECT_NEAR(item(atOnce.milk).stockQty, 1 - 0.75 - 0.3 - 0.3, 1e-9) << "three teas, three cakes and milk on its own";
  EXPECT_EQ(stockNotice(atOnce.milk)->kind, QStringLiteral("out_of_stock"));
  EXPECT_EQ(stockNotice(atOnce.cake)->kind, QStringLiteral("low_stock"));
}

TEST_F(StockLedgerTest, LowStockNoticesFollowSalesAndRestocks) {
  const std::int64_t soap = addItem({.name = "Soap", .stock = 12, .lowStockThreshold = 5});
  auto sell = [this, soap](double quantity) {
    await(StockLedger::adjust(*db, {.itemId = soap, .delta = -quantity, .type = StockMovementType::sale}));
  };

  sell(6);  // 6: above the level
  EXPECT_EQ(stockNotice(soap), std::nullopt);

  sell(1);  // 5: at the level counts as low
  const std::optional<AppNotification> low = stockNotice(soap);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->kind, QStringLiteral("low_stock"));
  EXPECT_EQ(low->title, QStringLiteral("Low stock: Soap"));
  EXPECT_EQ(low->body, QStringLiteral("5 nos left (alert at 5)"));
  EXPECT_EQ(low->route, QStringLiteral("/stock?filter=low"));

  // Marking the notice as read makes the two outcomes distinguishable: an update in place keeps
  // the read time, while a replacement starts unread. Without this step both would look the same
  // in readAt.
  await(AppNotifier::markRead(*db, low->id, QDateTime::fromSecsSinceEpoch(1'700'000'000)));
  sell(2);  // 3: the same notice, updated in place and still read
  const std::optional<AppNotification> lower = stockNotice(soap);
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->id, low->id);
  EXPECT_EQ(lower->body, QStringLiteral("3 nos left (alert at 5)"));
  EXPECT_TRUE(lower->readAt.has_value());

  sell(3);  // 0: out of stock replaces it with a new, unread notice
  const std::optional<AppNotification> out = stockNotice(soap);
  ASSERT_TRUE(out);
  // The higher id shows that a new row was inserted, and the count of 1 further down shows that
  // the low-stock row was removed and not left beside it.
  EXPECT_GT(out->id, low->id);
  EXPECT_EQ(out->kind, QStringLiteral("out_of_stock"));
  EXPECT_EQ(out->title, QStringLiteral("Out of stock: Soap"));
  EXPECT_EQ(out->readAt, std::nullopt);
  EXPECT_EQ(countRows(QStringLiteral("app_notifications")), 1);

  await(StockLedger::adjust(*db, {.itemId = soap, .delta = 20, .type = StockMovementType::purchase}));
  EXPECT_EQ(stockNotice(soap), std::nullopt);
}

TEST_F(StockLedgerTest, RecordWritesOnlyAChangeButAlwaysBringsTheNoticeInLine) {
  const std::int64_t salt = addItem({.name = "Salt", .stock = 3});

  // The last two arguments are the resulting level and the change that led to it. A change of 0
  // writes no movement, but a level of 3 is low, so the notice is still raised.
  await(StockLedger::record(*db, salt, StockMovementType::edit, 3, 0));
  EXPECT_TRUE(movementsOf(salt).empty());
  ASSERT_TRUE(stockNotice(salt));

  // The level is written by plain SQL first, and record is then told about it: 50 now, after a
  // change of 50 - 3 = 47. At 50 the item is no longer low, so the notice raised above has to go.
  exec(QStringLiteral("UPDATE items SET stock_qty = 50 WHERE id = %1").arg(salt));
  await(StockLedger::record(*db, salt, StockMovementType::import, 50, 47, QStringLiteral(" "), QStringLiteral("Mani")));
  const std::vector<StockMovement> moves = movementsOf(salt);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0].type, QStringLiteral("import"));
  EXPECT_EQ(moves[0].change, 47.0);
  EXPECT_EQ(moves[0].balanceAfter, 50.0);
  EXPECT_EQ(moves[0].refId, std::nullopt);
  EXPECT_EQ(moves[0].note, std::nullopt);
  EXPECT_EQ(moves[0].staffName, QStringLiteral("Mani"));
  EXPECT_EQ(stockNotice(salt), std::nullopt);
}

TEST_F(StockLedgerTest, ACountSetsTheLevelAndRecordsTheDifferenceEvenWhenNothingChanged) {
  const std::int64_t jam = addItem({.name = "Jam", .stock = 4});
  const std::int64_t dosa = addItem({.name = "Dosa", .stock = 0, .unlimited = true});

  // A count that finds the same level still leaves a movement with a change of 0, where adjust and
  // record would write none. The next count records the difference: 25.5 - 4 = 21.5.
  await(StockLedger::setTo(*db, jam, QStringLiteral("  "), QStringLiteral("Asha"), 4));
  await(StockLedger::setTo(*db, jam, QStringLiteral(" shelf check "), std::nullopt, 25.5));
  // Counting sets the level of an unlimited item too, and writes its movement, whereas adjust
  // leaves such items alone. For the missing item 999 there is no movement and no notice.
  await(StockLedger::setTo(*db, dosa, QString(), std::nullopt, 3));
  await(StockLedger::setTo(*db, 999, QString(), std::nullopt, 3));

  const std::vector<StockMovement> moves = movementsOf(jam);
  ASSERT_EQ(moves.size(), 2U);
  EXPECT_EQ(moves[0].type, QStringLiteral("count"));
  EXPECT_EQ(moves[0].change, 0.0);
  EXPECT_EQ(moves[0].balanceAfter, 4.0);
  EXPECT_EQ(moves[0].note, std::nullopt);
  EXPECT_EQ(moves[1].change, 21.5);
  EXPECT_EQ(moves[1].note, QStringLiteral("shelf check"));
  EXPECT_EQ(item(jam).stockQty, 25.5);
  EXPECT_EQ(item(dosa).stockQty, 3.0);
  EXPECT_EQ(movementsOf(dosa).size(), 1U);
  EXPECT_TRUE(movementsOf(999).empty());
  EXPECT_EQ(stockNotice(999), std::nullopt);
}

TEST_F(StockLedgerTest, AnItemsHistoryShowsItsNewest200Movements) {
  const std::int64_t pens = addItem({.name = "Pens", .stock = 1000});
  const std::int64_t other = addItem({.name = "Ink", .stock = 1000});
  // Rows go straight into the table, so the item's own level stays at 1000 while the balances run
  // from 999 down to 750. The single row for the other item is there to be filtered out.
  await(db->batch([&](Batch& batch) {
    batch.insert(db->stockMovements(), StockMovementsCompanion::insert(other, -1, 999, QStringLiteral("sale")));
    for (int i = 1; i <= 250; ++i) {
      batch.insert(db->stockMovements(), StockMovementsCompanion::insert(pens, -1, 1000 - i, QStringLiteral("sale")));
    }
  }));

  std::optional<std::vector<StockMovement>> shown;
  Subscription watching =
      StockLedger::watchForItem(*db, pens).listen([&shown](const std::vector<StockMovement>& moves) { shown = moves; });
  ASSERT_EVENTUALLY(shown.has_value());
  ASSERT_EQ(shown->size(), 200U);
  // Row i has balance 1000 - i. The newest 200 of 250 are i = 250 down to 51, so the list runs
  // from 750 at the front to 949 at the back.
  EXPECT_EQ(shown->front().balanceAfter, 750.0);
  EXPECT_EQ(shown->back().balanceAfter, 949.0);
  for (const StockMovement& move : *shown) EXPECT_EQ(move.itemId, pens);

  // The item row still says 1000, so this sale records a balance of 999. Finding it at the front
  // shows that the watched list is refreshed and that order follows the age of the rows, not their
  // balance.
  await(StockLedger::adjust(*db, {.itemId = pens, .delta = -1, .type = StockMovementType::sale}));
  ASSERT_EVENTUALLY(shown->front().balanceAfter == 999.0);
}

}  // namespace
}  // namespace morvado::testing
