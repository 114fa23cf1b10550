// StockLedger: the one writer of stock_movements. Every change of an item's
// stock leaves one movement row in the same transaction as the change, and the
// item's stock notice follows it (AppNotifier::checkItemStock).
//
//   // inside checkout's transaction: the lines' stock and their recipes' ingredients
//   co_await StockLedger::adjustAllWithRecipes(tx, saleChanges);
//   std::optional<double> left = co_await StockLedger::adjust(db, {.itemId = id, .delta = 5, .type =
//   StockMovementType::stockIn});
//
// Every operation takes the executor it runs on: on the database it runs in a
// transaction of its own, on a caller's Transaction inside it (a savepoint). A
// failure undoes the stock, the movement and the notice together and reaches the
// caller. The ledger never clamps: selling more than the stock leaves it negative.
// It moves stock whatever the shop's stock-management switch says.
#pragma once

#include "core/database/batch.h"
#include "core/database/database_executor.h"
#include "core/database/generated/stock_movements_table.h"
#include "features/inventory/data/stock_movement_type.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// A relative change of one item's stock, in its sell unit: positive into stock.
struct StockChange {
  std::int64_t itemId = 0;
  double delta = 0;
  StockMovementType type = StockMovementType::edit;
  // The document behind it: the bill, the purchase order or the sales return.
  std::optional<std::int64_t> refId{};
  // Stored trimmed; blank is none.
  std::optional<QString> note{};
  // Stored as given.
  std::optional<QString> staffName{};
};

// A change whose level the caller has already written, for record's batched form.
struct RecordedStock {
  std::int64_t itemId = 0;
  StockMovementType type = StockMovementType::edit;
  double balanceAfter = 0;
  double change = 0;
};

class StockLedger {
 public:
  StockLedger() = delete;

  // Adds the delta to the item's stock and records it; gives the new level. None,
  // with nothing written, for a delta of 0, a missing item or one of unlimited stock.
  static Task<std::optional<double>> adjust(DatabaseExecutor db, StockChange change);
  // adjust, then the item's recipe ingredients by delta × their quantity per
  // unit, noted "For <item>" (and " · <note>"), all in one transaction. Ingredients
  // move also when the item itself keeps no stock; only one level of recipe.
  static Task<void> adjustWithRecipe(DatabaseExecutor db, StockChange change);
  // adjustWithRecipe of each change in order, as one transaction of a few
  // statements whatever the number of changes (a bill's lines): the same
  // levels, movements and notices as the changes one by one.
  static Task<void> adjustAllWithRecipes(DatabaseExecutor db, std::vector<StockChange> changes);
  // Records a change whose level the caller has already written; a change of 0
  // writes no row. Either way the item's stock notice follows its stock.
  static Task<void> record(DatabaseExecutor db, std::int64_t itemId, StockMovementType type, double balanceAfter,
                           double change, std::optional<QString> note = std::nullopt,
                           std::optional<QString> staffName = std::nullopt);
  // record for writers of many items at once (the items import): the movement
  // rows of the changes other than 0 join `batch`, and once every change is
  // written followNotices brings the items' notices in line in one pass.
  static void addRecords(Batch& batch, const std::vector<RecordedStock>& changes);
  static Task<void> followNotices(DatabaseExecutor db, std::vector<std::int64_t> itemIds);
  // A physical count: sets the stock to `quantity` and records the difference,
  // also 0 and also for an item of unlimited stock; nothing for a missing item.
  static Task<void> setTo(DatabaseExecutor db, std::int64_t itemId, QString note, std::optional<QString> staffName,
                          double quantity);

  // The item's movements, newest first, at most 200; again after each change.
  static Stream<std::vector<StockMovement>> watchForItem(DatabaseExecutor db, std::int64_t itemId);
};

}  // namespace morvado
