/*
 * Changes stock levels and keeps a movement row with the balance each change left. adjust() and
 * setTo() read the item, write the level, append the movement and run the notice check inside one
 * transaction, so level and history agree. The recipe functions work out many changes in memory
 * through RecipeChanges and write them in one batch. record() and addRecords() only append
 * movements and leave the level to their caller, and followNotices() runs the notice check alone.
 */
#include "features/inventory/data/stock_ledger.h"

#include "core/database/generated/items_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "core/database/select_query.h"
#include "features/notifications/data/app_notifier.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace morvado {

namespace {

constexpr int kHistoryLimit = 200;

using tables::items;
using tables::stockMovements;
using tables::recipeIngredients;

std::optional<QString> trimmedNote(const std::optional<QString>& note) {
  if (!note) return std::nullopt;
  QString trimmed = note->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

Task<std::optional<Item>> itemById(DatabaseExecutor db, std::int64_t id) {
  Task<std::optional<Item>> reading = db.select(items()).where(items().id.equals(id)).getSingleOrNull();
  co_return co_await std::move(reading);
}

// Appends one movement row; created_at comes from the column default.
Task<void> log(DatabaseExecutor db, StockChange change, double balanceAfter) {
  const StockMovementsCompanion record = StockMovementsCompanion::insert(
      change.itemId, change.delta, balanceAfter, change.type.storageCode(),
      {.refId = change.refId, .note = trimmedNote(change.note), .staffName = change.staffName});
  Task<std::int64_t> inserting = db.insert(stockMovements(), record);
  co_await std::move(inserting);
}

// Writes the level as a typed update, so watches of items hear of it; inside the
// transaction no other statement comes between the read of the level and this.
Task<void> writeLevel(DatabaseExecutor db, std::int64_t itemId, double level) {
  const ItemsCompanion changes{.stockQty = level};
  Task<int> updating = db.update(items(), changes, items().id.equals(itemId));
  co_await std::move(updating);
}

Task<void> checkNotice(DatabaseExecutor db, std::int64_t itemId) {
  Task<void> checking = AppNotifier::checkItemStock(std::move(db), itemId);
  co_await std::move(checking);
}

Task<std::optional<double>> adjustIn(Transaction tx, StockChange change) {
  const std::optional<Item> item = co_await itemById(tx, change.itemId);
  // An item of unlimited stock gets no new level, no movement and no notice check; none tells the
  // caller that nothing changed.
  if (!item || item->unlimitedStock) co_return std::nullopt;
  // No lower bound is applied: a change of -5 on a stock of 2 leaves -3. A caller that must not go
  // below 0 has to test first, as saveStockAdjustment() does.
  const double balance = item->stockQty + change.delta;
  co_await writeLevel(tx, change.itemId, balance);
  co_await log(tx, change, balance);
  co_await checkNotice(tx, change.itemId);
  co_return balance;
}

// Well below SQLite's limit of bound values in one statement.
constexpr std::size_t kIdsPerRead = 500;

// The table and column are the shared table objects, which outlive the task.
template <class Row, class Table, class Column>
Task<std::vector<Row>> rowsWithIdsIn(Transaction tx, const Table& table, const Column& column,
                                     std::vector<std::int64_t> ids) {
  std::vector<Row> rows;
  // 1,200 ids are read as 500, 500 and 200. The ids should be distinct, since one repeated in a
  // later chunk would bring its rows twice; rows are sorted by id within a chunk only.
  for (std::size_t first = 0; first < ids.size(); first += kIdsPerRead) {
    const auto from = ids.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<std::int64_t> chunk(from, from + static_cast<std::ptrdiff_t>(std::min(kIdsPerRead, ids.size() - first)));
    Task<std::vector<Row>> reading = tx.select(table).where(column.isIn(chunk)).orderBy({table.id.asc()}).get();
    std::vector<Row> read = co_await std::move(reading);
    std::move(read.begin(), read.end(), std::back_inserter(rows));
  }
  co_return rows;
}

// The changes of one adjustWithRecipe after another, worked out on levels read
// once: each tracked item's level ends where the one-by-one changes leave it,
// and each movement carries the balance it would have had.
class RecipeChanges {
 public:
  RecipeChanges(std::vector<Item> items, std::vector<RecipeIngredient> recipes) {
    for (Item& item : items) items_.emplace(item.id, std::move(item));
    for (RecipeIngredient& line : recipes) recipes_[line.itemId].push_back(std::move(line));
  }

  // Moves the dish, then each ingredient of its recipe. The ingredients move even when the dish
  // itself does not, because it is missing or of unlimited stock. It goes one level deep: an
  // ingredient's own recipe is not followed.
  void apply(const StockChange& change) {
    move(change);
    const auto recipe = recipes_.find(change.itemId);
    if (recipe == recipes_.end()) return;
    const auto dish = items_.find(change.itemId);
    QString note = QStringLiteral("For ") +
                   (dish != items_.end() ? dish->second.name : QStringLiteral("item #") + QString::number(change.itemId));
    if (const std::optional<QString> given = trimmedNote(change.note)) note += QStringLiteral(" · ") + *given;
    for (const RecipeIngredient& line : recipe->second) {
      // A dish listed as its own ingredient has already had its move above and would otherwise get
      // a second one.
      if (line.ingredientId == change.itemId) continue;
      StockChange ingredient = change;
      ingredient.itemId = line.ingredientId;
      // Selling 2 of a dish that takes 0.25 of an ingredient gives -2 * 0.25 = -0.5. Type,
      // reference and staff name stay as copied from the dish's change.
      ingredient.delta = change.delta * line.quantity;
      ingredient.note = note;
      move(ingredient);
    }
  }

  bool empty() const { return movements_.empty(); }

  // The new levels, then the movements in the order they happened.
  void addTo(Batch& batch) const {
    // at() finds each id, since move() lists only items it found in items_. Each level is written
    // once, with its final value, however many movements the item has.
    for (const std::int64_t id : moved_) {
      batch.update(items(), ItemsCompanion{.stockQty = items_.at(id).stockQty}, items().id.equals(id));
    }
    batch.insertAll(stockMovements(), movements_);
  }

  std::vector<Item> movedItems() const {
    std::vector<Item> moved;
    moved.reserve(moved_.size());
    for (const std::int64_t id : moved_) moved.push_back(items_.at(id));
    return moved;
  }

 private:
  // adjust's rule: nothing for a change of 0, a missing item or one of unlimited stock.
  void move(const StockChange& change) {
    // adjustAllWithRecipes() drops changes of 0 beforehand, but a recipe line with a quantity of 0
    // still leads to one.
    if (change.delta == 0) return;
    const auto found = items_.find(change.itemId);
    if (found == items_.end() || found->second.unlimitedStock) return;
    Item& item = found->second;
    // The item held in items_ carries the running level that the next change builds on: from 10,
    // changes of -2 and -3 record balances of 8 and 5, and moved_ lists the item once.
    item.stockQty += change.delta;
    if (std::find(moved_.begin(), moved_.end(), item.id) == moved_.end()) moved_.push_back(item.id);
    movements_.push_back(StockMovementsCompanion::insert(
        change.itemId, change.delta, item.stockQty, change.type.storageCode(),
        {.refId = change.refId, .note = trimmedNote(change.note), .staffName = change.staffName}));
  }

  std::map<std::int64_t, Item> items_;
  std::map<std::int64_t, std::vector<RecipeIngredient>> recipes_;
  std::vector<std::int64_t> moved_;
  std::vector<StockMovementsCompanion> movements_;
};

// A few statements for any number of changes: the recipes and the items read
// once, every level and movement written in one batch, the notices settled once.
Task<void> adjustAllWithRecipesIn(Transaction tx, std::vector<StockChange> changes) {
  // The set names each item once, however many changes it has. An id repeated across chunks would
  // load its recipe lines twice and move its ingredients double.
  std::set<std::int64_t> changed;
  for (const StockChange& change : changes) changed.insert(change.itemId);
  Task<std::vector<RecipeIngredient>> readingRecipes = rowsWithIdsIn<RecipeIngredient>(
      tx, recipeIngredients(), recipeIngredients().itemId, std::vector<std::int64_t>(changed.begin(), changed.end()));
  std::vector<RecipeIngredient> recipes = co_await std::move(readingRecipes);
  std::set<std::int64_t> wanted = changed;
  for (const RecipeIngredient& line : recipes) wanted.insert(line.ingredientId);
  Task<std::vector<Item>> readingItems =
      rowsWithIdsIn<Item>(tx, items(), items().id, std::vector<std::int64_t>(wanted.begin(), wanted.end()));
  std::vector<Item> read = co_await std::move(readingItems);
  RecipeChanges worked(std::move(read), std::move(recipes));

  for (const StockChange& change : changes) worked.apply(change);
  // Nothing moved, for instance because the items are missing or of unlimited stock, so there is
  // no batch to write and no notice to check.
  if (worked.empty()) co_return;
  Task<void> writing = tx.batch([&worked](Batch& batch) { worked.addTo(batch); });
  co_await std::move(writing);
  Task<void> noticing = AppNotifier::checkWrittenStock(tx, worked.movedItems());
  co_await std::move(noticing);
}

Task<void> setToIn(Transaction tx, std::int64_t itemId, QString note, std::optional<QString> staffName,
                   double quantity) {
  const std::optional<Item> item = co_await itemById(tx, itemId);
  // Unlike adjustIn(), this does not stop for unlimited stock: the counted level is written for
  // such an item too.
  if (!item) co_return;
  co_await writeLevel(tx, itemId, quantity);
  // A count of 12 against a stock of 15 is logged as -3 with the balance 12. A count that matches
  // the stock is logged too, with a change of 0.
  const StockChange change{.itemId = itemId,
                           .delta = quantity - item->stockQty,
                           .type = StockMovementType::count,
                           .note = std::move(note),
                           .staffName = std::move(staffName)};
  co_await log(tx, change, quantity);
  co_await checkNotice(tx, itemId);
}

}  // namespace

Task<std::optional<double>> StockLedger::adjust(DatabaseExecutor db, StockChange change) {
  if (change.delta == 0) co_return std::nullopt;
  Task<std::optional<double>> adjusting =
      db.transaction([change](Transaction tx) { return adjustIn(std::move(tx), change); });
  co_return co_await std::move(adjusting);
}

Task<void> StockLedger::adjustWithRecipe(DatabaseExecutor db, StockChange change) {
  return adjustAllWithRecipes(std::move(db), {std::move(change)});
}

Task<void> StockLedger::adjustAllWithRecipes(DatabaseExecutor db, std::vector<StockChange> changes) {
  // Every ingredient of a change of 0 would move by 0 too.
  std::erase_if(changes, [](const StockChange& change) { return change.delta == 0; });
  if (changes.empty()) co_return;
  // adjustAllWithRecipesIn() takes the changes by value, so the coroutine works on its own copy
  // and not on the lambda's capture.
  Task<void> adjusting = db.transaction(
      [changes = std::move(changes)](Transaction tx) { return adjustAllWithRecipesIn(std::move(tx), changes); });
  co_await std::move(adjusting);
}

Task<void> StockLedger::record(DatabaseExecutor db, std::int64_t itemId, StockMovementType type, double balanceAfter,
                               double change, std::optional<QString> note, std::optional<QString> staffName) {
  // The level is not written here, and balanceAfter is logged as given. A change of 0 adds no
  // movement, yet the notice is still checked below.
  if (change != 0) {
    const StockChange recorded{
        .itemId = itemId, .delta = change, .type = type, .note = std::move(note), .staffName = std::move(staffName)};
    co_await log(db, recorded, balanceAfter);
  }
  co_await checkNotice(db, itemId);
}

// Queues the movements in the caller's batch, without note or staff name, and skips changes of 0.
// It checks no notices; followNotices() does that for a list of items.
void StockLedger::addRecords(Batch& batch, const std::vector<RecordedStock>& changes) {
  for (const RecordedStock& recorded : changes) {
    if (recorded.change == 0) continue;
    batch.insert(stockMovements(), StockMovementsCompanion::insert(recorded.itemId, recorded.change, recorded.balanceAfter,
                                                              recorded.type.storageCode()));
  }
}

Task<void> StockLedger::followNotices(DatabaseExecutor db, std::vector<std::int64_t> itemIds) {
  Task<void> checking = AppNotifier::checkItemsStock(std::move(db), std::move(itemIds));
  co_await std::move(checking);
}

Task<void> StockLedger::setTo(DatabaseExecutor db, std::int64_t itemId, QString note, std::optional<QString> staffName,
                              double quantity) {
  Task<void> counting = db.transaction([itemId, note, staffName, quantity](Transaction tx) {
    return setToIn(std::move(tx), itemId, note, staffName, quantity);
  });
  co_await std::move(counting);
}

// Sorting by descending id makes the limit keep the 200 highest ids, newest first, and not the
// start of the history.
Stream<std::vector<StockMovement>> StockLedger::watchForItem(DatabaseExecutor db, std::int64_t itemId) {
  return db.select(stockMovements())
      .where(stockMovements().itemId.equals(itemId))
      .orderBy({stockMovements().id.desc()})
      .limit(kHistoryLimit)
      .watch();
}

}  // namespace morvado
