// Writing an import plan: one transaction, one savepoint per row. Runs of new
// items whose category is known go in batches of prepared inserts, one
// savepoint for the whole run; a run that fails is written again row by row,
// so a failing row still changes nothing of its item and the others apply.
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/database/select_query.h"
#include "core/logging/app_log.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/data/stock_status.h"
#include "features/notifications/data/app_notifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <map>

namespace morvado {

namespace {

constexpr std::size_t kBatchRows = 500;

using tables::categories;
using tables::items;
using tables::itemModifiers;
using tables::itemPricePresets;

// "ITEM-" and the time in microseconds; never the same twice in a run, so two
// rows without a code written within one microsecond still get codes of their own.
QString generatedItemCode() {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::int64_t previous = last.load();
  std::int64_t next = 0;
  do {
    next = std::max(now, previous + 1);
  } while (!last.compare_exchange_weak(previous, next));
  return QStringLiteral("ITEM-%1").arg(next);
}

struct ApplyState {
  std::map<QString, std::int64_t> categoryIds;         // trimmed, lower-cased name
  std::map<QString, QString> categoryKeys;             // a row's category text, its key above
  std::map<std::int64_t, std::int64_t> nextSortOrder;  // category, last used
  std::vector<std::pair<std::int64_t, std::optional<double>>> wholesale;
  // The items whose stock moved; their notices follow once all rows are written.
  std::vector<std::int64_t> stockMoved;
  // The same for new items written in batches that may want a stock notice, with the values written.
  std::vector<Item> stockWritten;
  ItemImportResult result;
};

enum class RowOutcome { created, updated, skipped };

struct RowWritten {
  RowOutcome outcome = RowOutcome::skipped;
  std::optional<std::pair<QString, std::int64_t>> newCategory;
  std::optional<std::pair<std::int64_t, std::int64_t>> sortOrder;  // category, last used
  std::optional<std::pair<std::int64_t, std::optional<double>>> wholesale;
  std::optional<std::int64_t> stockMoved;
};

QString categoryKeyOf(const ItemImportRow& row) { return row.category.trimmed().toLower(); }

// The same; rows repeat a few category texts, so each is lower-cased once.
const QString& cachedCategoryKeyOf(const ItemImportRow& row, ApplyState& state) {
  auto found = state.categoryKeys.find(row.category);
  if (found == state.categoryKeys.end()) found = state.categoryKeys.emplace(row.category, categoryKeyOf(row)).first;
  return found->second;
}

Task<std::int64_t> nextSortOrderOf(Transaction tx, std::int64_t categoryId, const ApplyState& state) {
  if (const auto known = state.nextSortOrder.find(categoryId); known != state.nextSortOrder.end()) {
    co_return known->second + 1;
  }
  Task<std::vector<QueryRow>> reading =
      tx.customSelect(QStringLiteral("SELECT COALESCE(MAX(sort_order), 0) AS m FROM items WHERE category_id = ?"),
                      {SqlValue(categoryId)})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return (rows.empty() ? 0 : rows.front().read<std::int64_t>(QStringLiteral("m"))) + 1;
}

std::optional<double> rupeesOf(const std::optional<Money>& money) {
  if (!money) return std::nullopt;
  return money->rupees();
}

// None, for a wholesale price of 0, removes the item's price.
std::optional<double> wholesaleOf(const ItemImportRow& row) {
  if (!row.wholesale || row.wholesale->paise() <= 0) return std::nullopt;
  return row.wholesale->rupees();
}

// A new item as the row gives it; its id stays 0 until it is written.
Item newItemOf(const ItemImportRow& row, std::int64_t categoryId, std::int64_t sortOrder) {
  return {.name = row.name,
          .code = row.code.value_or(generatedItemCode()),
          .categoryId = categoryId,
          .price = row.price.value_or(Money()).rupees(),
          .taxPercent = row.tax.value_or(0),
          .discountPercent = row.discountPercent.value_or(0),
          .discountAmount = row.discountAmount.value_or(Money()).rupees(),
          .hsnCode = row.hsn,
          .stockQty = row.stock.value_or(0),
          .unlimitedStock = row.unlimited.value_or(false),
          .isActive = row.active.value_or(true),
          .sortOrder = sortOrder,
          .priceIncludesTax = row.priceIncludesTax.value_or(false),
          .sellUnit = row.sellUnit.value_or(QStringLiteral("NOS")),
          .costPrice = rupeesOf(row.cost),
          .lowStockThreshold = row.lowStock};
}

// The insert of a new item; AUTOINCREMENT gives the id while it is 0.
ItemsCompanion insertOf(const Item& item) {
  ItemsCompanion record = ItemsCompanion::fromFields(item.fields());
  if (item.id == 0) record.id = {};
  return record;
}

// A new item's opening stock, none for one of unlimited stock or a stock of 0.
std::optional<RecordedStock> openingStockOf(const ItemImportRow& row, std::int64_t itemId) {
  const double stock = row.stock.value_or(0);
  if (row.unlimited.value_or(false) || stock == 0) return std::nullopt;
  return RecordedStock{.itemId = itemId, .type = StockMovementType::import, .balanceAfter = stock, .change = stock};
}

std::vector<ItemPricePresetsCompanion> presetRecords(const std::vector<ItemPresetEntry>& entries, std::int64_t itemId) {
  std::vector<ItemPricePresetsCompanion> records;
  std::int64_t order = 0;
  for (const ItemPresetEntry& entry : entries) {
    records.push_back(
        ItemPricePresetsCompanion::insert(itemId, entry.quantity, entry.price.rupees(), {.sortOrder = order++}));
  }
  return records;
}

std::vector<ItemModifiersCompanion> addOnRecords(const std::vector<ItemAddOn>& addOns, std::int64_t itemId) {
  std::vector<ItemModifiersCompanion> records;
  for (const ItemAddOn& addOn : addOns) {
    records.push_back(ItemModifiersCompanion::insert(itemId, addOn.name, {.extraPrice = addOn.price.rupees()}));
  }
  return records;
}

Task<void> recordStock(Transaction tx, RecordedStock change) {
  Task<void> recording = tx.batch([change](Batch& batch) { StockLedger::addRecords(batch, {change}); });
  co_await std::move(recording);
}

ItemsCompanion updateOf(const ItemImportRow& row, const Item& item, std::int64_t categoryId, bool updateStock) {
  ItemsCompanion changes{.name = row.name};
  if (row.code) changes.code = std::optional<QString>(row.code);
  if (row.has(ItemColumn::category)) changes.categoryId = categoryId;
  // A filled number cell has been read, or the plan refused its row.
  if (row.price) changes.price = row.price->rupees();
  if (row.has(ItemColumn::cost)) changes.costPrice = rupeesOf(row.cost);
  if (row.has(ItemColumn::lowStock)) changes.lowStockThreshold = row.lowStock;
  if (row.has(ItemColumn::hsn)) changes.hsnCode = row.hsn;
  if (row.has(ItemColumn::unlimited)) changes.unlimitedStock = row.unlimited.value_or(item.unlimitedStock);
  if (row.has(ItemColumn::tax)) changes.taxPercent = row.tax.value_or(item.taxPercent);
  if (row.has(ItemColumn::priceIncludesTax)) {
    changes.priceIncludesTax = row.priceIncludesTax.value_or(item.priceIncludesTax);
  }
  if (row.has(ItemColumn::sellUnit)) changes.sellUnit = row.sellUnit.value_or(item.sellUnit);
  if (row.has(ItemColumn::active)) changes.isActive = row.active.value_or(item.isActive);
  if (row.has(ItemColumn::discountPercent)) changes.discountPercent = row.discountPercent.value_or(0);
  if (row.has(ItemColumn::discountAmount)) changes.discountAmount = row.discountAmount.value_or(Money()).rupees();
  if (updateStock && row.has(ItemColumn::stock)) changes.stockQty = row.stock.value_or(item.stockQty);
  return changes;
}

Task<void> replaceExtras(Transaction tx, const ItemImportRow& row, std::int64_t itemId) {
  if (row.presets) {
    Task<int> clearing = tx.deleteWhere(itemPricePresets(), itemPricePresets().itemId.equals(itemId));
    co_await std::move(clearing);
    Task<void> inserting = tx.batch(
        [records = presetRecords(*row.presets, itemId)](Batch& batch) { batch.insertAll(itemPricePresets(), records); });
    co_await std::move(inserting);
  }
  if (row.addOns) {
    Task<int> clearing = tx.deleteWhere(itemModifiers(), itemModifiers().itemId.equals(itemId));
    co_await std::move(clearing);
    Task<void> inserting = tx.batch(
        [records = addOnRecords(*row.addOns, itemId)](Batch& batch) { batch.insertAll(itemModifiers(), records); });
    co_await std::move(inserting);
  }
}

// One row inside its own savepoint; what it learned goes into the state only
// once the savepoint has been released.
Task<RowWritten> writeRow(Transaction tx, ItemImportRow row, const ApplyState* state, bool updateExisting,
                          bool updateStock) {
  RowWritten written;
  const QString categoryKey = categoryKeyOf(row);
  std::int64_t categoryId = 0;
  if (const auto known = state->categoryIds.find(categoryKey); known != state->categoryIds.end()) {
    categoryId = known->second;
  } else {
    Task<std::int64_t> inserting = tx.insert(categories(), CategoriesCompanion::insert(row.category));
    categoryId = co_await std::move(inserting);
    written.newCategory = std::pair{categoryKey, categoryId};
  }

  std::int64_t itemId = 0;
  if (!row.existing) {
    const std::int64_t sortOrder = co_await nextSortOrderOf(tx, categoryId, *state);
    written.sortOrder = std::pair{categoryId, sortOrder};
    const ItemsCompanion record = insertOf(newItemOf(row, categoryId, sortOrder));
    Task<std::int64_t> inserting = tx.insert(items(), record);
    itemId = co_await std::move(inserting);
    if (const std::optional<RecordedStock> opening = openingStockOf(row, itemId)) {
      co_await recordStock(tx, *opening);
      written.stockMoved = itemId;
    }
    written.outcome = RowOutcome::created;
  } else if (!updateExisting) {
    co_return written;
  } else {
    const Item& item = *row.existing;
    itemId = item.id;
    Task<int> updating = tx.update(items(), updateOf(row, item, categoryId, updateStock), items().id.equals(itemId));
    co_await std::move(updating);
    const bool unlimited = row.unlimited.value_or(item.unlimitedStock);
    if (updateStock && row.stock && *row.stock != item.stockQty && !unlimited) {
      const RecordedStock change{.itemId = itemId,
                                 .type = StockMovementType::import,
                                 .balanceAfter = *row.stock,
                                 .change = *row.stock - item.stockQty};
      co_await recordStock(tx, change);
      written.stockMoved = itemId;
    }
    written.outcome = RowOutcome::updated;
  }
  if (row.has(ItemColumn::wholesale)) {
    written.wholesale = std::pair{itemId, wholesaleOf(row)};
  }
  co_await replaceExtras(tx, row, itemId);
  co_return written;
}

void keep(ApplyState& state, const RowWritten& written) {
  if (written.newCategory) state.categoryIds.insert(*written.newCategory);
  if (written.sortOrder) state.nextSortOrder[written.sortOrder->first] = written.sortOrder->second;
  if (written.wholesale) state.wholesale.push_back(*written.wholesale);
  if (written.stockMoved) state.stockMoved.push_back(*written.stockMoved);
  if (written.outcome == RowOutcome::created) ++state.result.created;
  if (written.outcome == RowOutcome::updated) ++state.result.updated;
}

Task<void> applyOneRow(Transaction tx, ItemImportRow row, ApplyState* state, ItemApplyOptions options) {
  const ApplyState* known = state;
  try {
    Task<RowWritten> saving = tx.transaction([row, known, options](Transaction savepoint) {
      return writeRow(std::move(savepoint), row, known, options.updateExisting, options.updateStock);
    });
    keep(*state, co_await std::move(saving));
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Row %1 import error").arg(row.rowNumber), error);
    ++state->result.failed;
  }
}

// A new item of a category already there or written: nothing of it needs a read.
bool batchable(const ItemImportRow& row, ApplyState& state) {
  return !row.existing && state.categoryIds.contains(cachedCategoryKeyOf(row, state));
}

// The id AUTOINCREMENT would give the next item.
Task<std::int64_t> nextItemId(Transaction tx) {
  Task<std::vector<QueryRow>> reading =
      tx.customSelect(QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'items'), 0), "
                                     "COALESCE((SELECT MAX(id) FROM items), 0)) AS m"))
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return rows.front().read<std::int64_t>(QStringLiteral("m")) + 1;
}

// Rows [first, end) of the plan, all batchable, in one savepoint. Ids and sort
// orders are given here, so every record is known before the batch is written;
// the state learns of them only once it has been, so a failed batch leaves it as it was.
Task<void> applyBatch(Transaction tx, std::shared_ptr<const ItemImportPlan> plan, std::size_t first, std::size_t end,
                      ApplyState* state) {
  std::map<std::int64_t, std::int64_t> sortOrders;  // category, last used
  std::vector<std::int64_t> categoryIds;
  categoryIds.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    const std::int64_t categoryId = state->categoryIds.at(cachedCategoryKeyOf(plan->rows[i], *state));
    categoryIds.push_back(categoryId);
    if (sortOrders.contains(categoryId)) continue;
    sortOrders[categoryId] = co_await nextSortOrderOf(tx, categoryId, *state) - 1;
  }
  std::int64_t itemId = co_await nextItemId(tx);

  Batch batch;
  std::vector<RecordedStock> opening;
  std::vector<Item> stockWritten;
  std::vector<std::pair<std::int64_t, std::optional<double>>> wholesale;
  for (std::size_t i = first; i < end; ++i, ++itemId) {
    const ItemImportRow& row = plan->rows[i];
    const std::int64_t categoryId = categoryIds[i - first];
    Item item = newItemOf(row, categoryId, ++sortOrders[categoryId]);
    item.id = itemId;
    batch.insert(items(), insertOf(item));
    if (const std::optional<RecordedStock> stock = openingStockOf(row, itemId)) {
      opening.push_back(*stock);
      // A new item has no notice yet: only one at or below its level may want one.
      if (item.stockQty <= effectiveLowStockThreshold(item)) stockWritten.push_back(std::move(item));
    }
    if (row.presets) batch.insertAll(itemPricePresets(), presetRecords(*row.presets, itemId));
    if (row.addOns) batch.insertAll(itemModifiers(), addOnRecords(*row.addOns, itemId));
    if (row.has(ItemColumn::wholesale)) {
      wholesale.emplace_back(itemId, wholesaleOf(row));
    }
  }
  StockLedger::addRecords(batch, opening);
  Task<void> writing = tx.batch([&batch](Batch& into) { into = std::move(batch); });
  co_await std::move(writing);

  for (const auto& [categoryId, last] : sortOrders) state->nextSortOrder[categoryId] = last;
  std::move(stockWritten.begin(), stockWritten.end(), std::back_inserter(state->stockWritten));
  state->wholesale.insert(state->wholesale.end(), wholesale.begin(), wholesale.end());
  state->result.created += static_cast<int>(end - first);
}

Task<ApplyState> applyRows(Transaction tx, std::shared_ptr<const ItemImportPlan> plan, ApplyState state,
                           ItemApplyOptions options) {
  const std::size_t total = plan->rows.size();
  std::size_t i = 0;
  while (i < total) {
    options.progress.step(i, total);
    if (!batchable(plan->rows[i], state)) {
      co_await applyOneRow(tx, plan->rows[i], &state, options);
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < total && end - i < kBatchRows && batchable(plan->rows[end], state)) {
      options.progress.step(end, total);
      ++end;
    }
    bool batched = true;
    try {
      co_await applyBatch(tx, plan, i, end, &state);
    } catch (const std::exception& error) {
      AppLog::w(QStringLiteral("Rows %1 to %2 written one by one")
                    .arg(plan->rows[i].rowNumber)
                    .arg(plan->rows[end - 1].rowNumber),
                error);
      batched = false;
    }
    // Some row of the run failed: each again in its own savepoint, so only that one is left out.
    for (std::size_t row = i; !batched && row < end; ++row) co_await applyOneRow(tx, plan->rows[row], &state, options);
    i = end;
  }
  options.progress.step(total, total);
  co_await StockLedger::followNotices(tx, state.stockMoved);
  // What a batch wrote is known, so its notices need no read of the items.
  co_await AppNotifier::checkWrittenStock(tx, std::move(state.stockWritten));
  co_return state;
}

}  // namespace

Task<ItemImportResult> ItemBulkIO::apply(DatabaseExecutor db, ItemImportPlan plan, ItemApplyOptions options) {
  ApplyState state;
  Task<std::vector<Category>> readingCategories = db.select(categories()).get();
  for (const Category& category : co_await std::move(readingCategories)) {
    state.categoryIds[category.name.trimmed().toLower()] = category.id;
  }
  auto shared = std::make_shared<const ItemImportPlan>(std::move(plan));
  Task<ApplyState> applying = db.transaction(
      [shared, state, options](Transaction tx) { return applyRows(std::move(tx), shared, state, options); });
  ApplyState done = co_await std::move(applying);

  if (options.wholesale) {
    for (const auto& [itemId, price] : done.wholesale) co_await options.wholesale->setWholesalePrice(itemId, price);
  }
  co_await AppNotifier::scanStock(db);
  co_return done.result;
}

}  // namespace morvado
