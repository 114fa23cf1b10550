/*
 * Checks a watched, sorted and limited item list against the same query read afresh from the
 * database. The fixture opens a database that logs its statements and fills it with items in two
 * categories; each test subscribes, waits for the first emission, then writes and waits for the
 * subscription to catch up. One test uses the log to see how little is read after a change, the
 * other compares the two lists after every step of a random run of writes.
 */
#include "database/database_fixture.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace morvado::testing {
namespace {

// Moves one item, sells two others by a statement of its own, deletes one and adds one, in one transaction.
Task<void> severalChanges(Transaction tx, std::int64_t first, std::int64_t second, std::int64_t sortOrder,
                          std::int64_t category) {
  const ItemsTable& table = tables::items();
  Task<int> moving = tx.update(table, ItemsCompanion{.sortOrder = sortOrder}, table.id.equals(first));
  co_await std::move(moving);
  // The first item, moved to sortOrder above, goes one further here: with 5 it ends at 6, where
  // the added row goes too, so their ids decide the order. The id after second may not exist and
  // then matches nothing.
  Task<void> selling = tx.customStatement(
      QStringLiteral("UPDATE items SET stock_qty = stock_qty - 1, sort_order = sort_order + 1 WHERE id IN (?, ?)"),
      {SqlValue(first), SqlValue(second + 1)});
  co_await std::move(selling);
  Task<int> deleting = tx.deleteWhere(table, table.id.equals(second));
  co_await std::move(deleting);
  Task<std::int64_t> adding =
      tx.insert(table, ItemsCompanion::insert(QStringLiteral("Late"), category, 5.0, {.sortOrder = sortOrder + 1}));
  co_await std::move(adding);
}

// Has to sort exactly as the orderBy in teaList does, id as tie-breaker included, or rows placed
// by this comparison would land elsewhere than SQLite puts them.
bool bySortOrder(const Item& a, const Item& b) { return std::tie(a.sortOrder, a.id) < std::tie(b.sortOrder, b.id); }

QString describe(const std::vector<Item>& items) {
  QStringList parts;
  for (const Item& item : items) {
    // Name and price are left out, so lists that differ only in those compare as equal.
    parts << QStringLiteral("%1:%2/%3/%4").arg(item.id).arg(item.sortOrder).arg(item.stockQty).arg(item.categoryId);
  }
  return parts.join(QLatin1Char(' '));
}

class WatchInOrderTest : public DatabaseTest {
 protected:
  WatchInOrderTest() {
    tea = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
    snacks = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Snacks"))));
    // Tea gets twelve items, four more than teaList shows, so a row that leaves the list has
    // another to replace it. The first and the 23rd both get sort order 0 (22 * 7 = 154 = 14 *
    // 11), a tie that the id settles.
    for (int i = 0; i < 24; ++i) addItem(i % 2 == 0 ? tea : snacks, (i * 7) % 11);
  }

  std::int64_t addItem(std::int64_t category, std::int64_t sortOrder) {
    return await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Item %1").arg(++named), category,
                                                                 10.0, {.stockQty = 50.0, .sortOrder = sortOrder})));
  }

  SelectQuery<ItemsTable> teaList() const {
    const auto& items = db->items();
    return db->select(items).where(items.categoryId.equals(tea)).orderBy({items.sortOrder.asc(), items.id.asc()}).limit(8);
  }

  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> all;
    for (const Item& item : await(db->select(db->items()).get())) all.push_back(item.id);
    return all;
  }

  // Declared before db, whose initializer takes the recorder from it; members are built in this
  // order and destroyed in reverse.
  StatementLog log;
  std::shared_ptr<AppDatabase> db = openDatabase(log.recorder());
  std::int64_t tea = 0;
  std::int64_t snacks = 0;
  int named = 0;
};

TEST_F(WatchInOrderTest, ARowChangeReadsOnlyThatRowAgain) {
  std::vector<Item> shown;
  int emissions = 0;
  Subscription watching = teaList().watchInOrder(bySortOrder).listen([&](const std::vector<Item>& items) {
    shown = items;
    ++emissions;
  });
  ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));
  const std::int64_t sold = shown[3].id;
  // Taken after the first emission, so the full read that filled the list is not counted.
  const qsizetype before = log.statements().size();

  const auto& items = db->items();
  await(db->update(items, ItemsCompanion{.stockQty = 49.0}, items.id.equals(sold)));
  ASSERT_TRUE(waitUntil([&] { return emissions == 2; }));
  // Copied out before the comparison below runs teaList() again, whose own SELECT would otherwise
  // be counted.
  const QStringList reads = log.statements().mid(before).filter(QStringLiteral("SELECT"));
  EXPECT_EQ(shown[3].stockQty, 49.0);
  EXPECT_EQ(describe(shown), describe(await(teaList().get())));

  ASSERT_EQ(reads.size(), 1) << reads.join('\n').toStdString();
  EXPECT_TRUE(reads.front().contains(QStringLiteral("\"id\" IN (?)"))) << reads.front().toStdString();
  EXPECT_FALSE(reads.front().contains(QStringLiteral("ORDER BY"))) << reads.front().toStdString();
}

TEST_F(WatchInOrderTest, TheListStaysWhatAFullReadGivesThroughEveryKindOfChange) {
  std::vector<Item> shown;
  int emissions = 0;
  Subscription watching = teaList().watchInOrder(bySortOrder).listen([&](const std::vector<Item>& items) {
    shown = items;
    ++emissions;
  });
  ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));

  const auto& items = db->items();
  // The fixed seed makes a failing step come up again on the next run.
  std::mt19937 random(49);
  const auto anyId = [&] {
    const std::vector<std::int64_t> all = ids();
    return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
  };
  const auto roll = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    switch (roll(8)) {
      case 0:
        await(db->update(items, ItemsCompanion{.stockQty = double(roll(60))}, items.id.equals(anyId())));
        break;
      case 1:
        await(db->update(items, ItemsCompanion{.sortOrder = roll(12)}, items.id.equals(anyId())));
        break;
      case 2:
        await(db->update(items, ItemsCompanion{.categoryId = roll(2) == 0 ? tea : snacks}, items.id.equals(anyId())));
        break;
      case 3:
        // Keeps at least four rows in the table: anyId() on an empty one would compute size() - 1
        // from zero and index past the end.
        if (ids().size() > 4) await(db->deleteWhere(items, items.id.equals(anyId())));
        break;
      case 4:
        addItem(roll(2) == 0 ? tea : snacks, roll(12));
        break;
      case 5:
        await(db->update(items, ItemsCompanion{.stockQty = 3.0, .sortOrder = roll(12)},
                         items.id.isIn(std::vector<std::int64_t>{anyId(), anyId(), anyId()})));
        break;
      case 6: {
        const std::int64_t first = anyId();
        const std::int64_t second = anyId();
        const std::int64_t sortOrder = roll(12);
        // Both ids may be the same row, which is then moved, sold and deleted within one
        // transaction.
        await(db->transaction([=, this](Transaction tx) { return severalChanges(tx, first, second, sortOrder, tea); }));
        break;
      }
      default:
        // Every row of the table at once, which SQLite does without naming them.
        if (step % 40 == 7) {
          await(db->deleteWhere(items, Expression()));
          for (int i = 0; i < 12; ++i) addItem(roll(2) == 0 ? tea : snacks, roll(12));
        }
        break;
    }
    const QString expected = describe(await(teaList().get()));
    // Waits for equal lists and not for another emission, since a step may change nothing the list
    // shows, such as the stock of a snacks item.
    ASSERT_TRUE(waitUntil([&] { return describe(shown) == expected; }, 5000))
        << "shown " << describe(shown).toStdString() << "\nwanted " << expected.toStdString();
  }
}

}  // namespace
}  // namespace morvado::testing
