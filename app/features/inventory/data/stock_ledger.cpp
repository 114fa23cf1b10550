#include "features/inventory/data/stock_ledger.h"

#include "core/database/generated/items_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "core/database/select_query.h"
#include "features/notifications/data/app_notifier.h"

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
  if (!item || item->unlimitedStock) co_return std::nullopt;
  const double balance = item->stockQty + change.delta;
  co_await writeLevel(tx, change.itemId, balance);
  co_await log(tx, change, balance);
  co_await checkNotice(tx, change.itemId);
  co_return balance;
}

Task<void> adjustWithRecipeIn(Transaction tx, StockChange change) {
  Task<std::optional<double>> adjusting = StockLedger::adjust(tx, change);
  co_await std::move(adjusting);

  Task<std::vector<RecipeIngredient>> reading = tx.select(recipeIngredients())
                                                    .where(recipeIngredients().itemId.equals(change.itemId))
                                                    .orderBy({recipeIngredients().id.asc()})
                                                    .get();
  const std::vector<RecipeIngredient> lines = co_await std::move(reading);
  if (lines.empty()) co_return;

  const std::optional<Item> item = co_await itemById(tx, change.itemId);
  QString note =
      QStringLiteral("For ") + (item ? item->name : QStringLiteral("item #") + QString::number(change.itemId));
  if (const std::optional<QString> given = trimmedNote(change.note)) note += QStringLiteral(" · ") + *given;

  for (const RecipeIngredient& line : lines) {
    if (line.ingredientId == change.itemId) continue;
    StockChange ingredient = change;
    ingredient.itemId = line.ingredientId;
    ingredient.delta = change.delta * line.quantity;
    ingredient.note = note;
    Task<std::optional<double>> moving = StockLedger::adjust(tx, ingredient);
    co_await std::move(moving);
  }
}

Task<void> setToIn(Transaction tx, std::int64_t itemId, QString note, std::optional<QString> staffName,
                   double quantity) {
  const std::optional<Item> item = co_await itemById(tx, itemId);
  if (!item) co_return;
  co_await writeLevel(tx, itemId, quantity);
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
  // Every ingredient would move by 0 too.
  if (change.delta == 0) co_return;
  Task<void> adjusting = db.transaction([change](Transaction tx) { return adjustWithRecipeIn(std::move(tx), change); });
  co_await std::move(adjusting);
}

Task<void> StockLedger::record(DatabaseExecutor db, std::int64_t itemId, StockMovementType type, double balanceAfter,
                               double change, std::optional<QString> note, std::optional<QString> staffName) {
  if (change != 0) {
    const StockChange recorded{
        .itemId = itemId, .delta = change, .type = type, .note = std::move(note), .staffName = std::move(staffName)};
    co_await log(db, recorded, balanceAfter);
  }
  co_await checkNotice(db, itemId);
}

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

Stream<std::vector<StockMovement>> StockLedger::watchForItem(DatabaseExecutor db, std::int64_t itemId) {
  return db.select(stockMovements())
      .where(stockMovements().itemId.equals(itemId))
      .orderBy({stockMovements().id.desc()})
      .limit(kHistoryLimit)
      .watch();
}

}  // namespace morvado
