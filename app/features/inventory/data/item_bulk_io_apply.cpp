// Writing an import plan: one transaction, one savepoint per row.
#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/logging/app_log.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/notifications/data/app_notifier.h"

#include <atomic>
#include <chrono>
#include <map>

namespace morvado {

namespace {

const CategoriesTable& categories() {
  static const CategoriesTable table;
  return table;
}
const ItemsTable& items() {
  static const ItemsTable table;
  return table;
}
const ItemModifiersTable& modifiers() {
  static const ItemModifiersTable table;
  return table;
}
const ItemPricePresetsTable& presets() {
  static const ItemPricePresetsTable table;
  return table;
}

// "ITEM-" and the time in microseconds; never the same twice in a run, so two
// rows without a code written within one microsecond still get codes of their own.
QString generatedItemCode() {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  std::int64_t previous = last.load();
  std::int64_t next = 0;
  do {
    next = std::max(now, previous + 1);
  } while (!last.compare_exchange_weak(previous, next));
  return QStringLiteral("ITEM-%1").arg(next);
}

struct ApplyState {
  std::map<QString, std::int64_t> categoryIds;  // trimmed, lower-cased name
  std::map<std::int64_t, std::int64_t> nextSortOrder;
  std::vector<std::pair<std::int64_t, std::optional<double>>> wholesale;
  ItemImportResult result;
};

enum class RowOutcome { created, updated, skipped };

struct RowWritten {
  RowOutcome outcome = RowOutcome::skipped;
  std::optional<std::pair<QString, std::int64_t>> newCategory;
  std::optional<std::pair<std::int64_t, std::int64_t>> sortOrder;  // category, last used
  std::optional<std::pair<std::int64_t, std::optional<double>>> wholesale;
};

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

ItemsCompanion updateOf(const ItemImportRow& row, const Item& item, std::int64_t categoryId, bool updateStock) {
  ItemsCompanion changes{.name = row.name};
  if (row.code) changes.code = std::optional<QString>(row.code);
  if (row.has(ItemColumn::category)) changes.categoryId = categoryId;
  if (row.has(ItemColumn::price)) changes.price = row.price.value_or(item.price);
  if (row.has(ItemColumn::cost)) changes.costPrice = row.cost;
  if (row.has(ItemColumn::lowStock)) changes.lowStockThreshold = row.lowStock;
  if (row.has(ItemColumn::hsn)) changes.hsnCode = row.hsn;
  if (row.has(ItemColumn::unlimited)) changes.unlimitedStock = row.unlimited.value_or(item.unlimitedStock);
  if (row.has(ItemColumn::tax)) changes.taxPercent = row.tax.value_or(item.taxPercent);
  if (row.has(ItemColumn::priceIncludesTax)) changes.priceIncludesTax = row.priceIncludesTax.value_or(item.priceIncludesTax);
  if (row.has(ItemColumn::sellUnit)) changes.sellUnit = row.sellUnit.value_or(item.sellUnit);
  if (row.has(ItemColumn::active)) changes.isActive = row.active.value_or(item.isActive);
  if (row.has(ItemColumn::discountPercent)) changes.discountPercent = row.discountPercent.value_or(0);
  if (row.has(ItemColumn::discountAmount)) changes.discountAmount = row.discountAmount.value_or(0);
  if (updateStock && row.has(ItemColumn::stock)) changes.stockQty = row.stock.value_or(item.stockQty);
  return changes;
}

Task<void> replaceExtras(Transaction tx, const ItemImportRow& row, std::int64_t itemId) {
  if (row.presets) {
    Task<int> clearing = tx.deleteWhere(presets(), presets().itemId.equals(itemId));
    co_await std::move(clearing);
    std::int64_t order = 0;
    for (const ItemPresetEntry& entry : *row.presets) {
      const ItemPricePresetsCompanion record =
          ItemPricePresetsCompanion::insert(itemId, entry.quantity, entry.price, {.sortOrder = order++});
      Task<std::int64_t> inserting = tx.insert(presets(), record);
      co_await std::move(inserting);
    }
  }
  if (row.addOns) {
    Task<int> clearing = tx.deleteWhere(modifiers(), modifiers().itemId.equals(itemId));
    co_await std::move(clearing);
    for (const ItemAddOn& addOn : *row.addOns) {
      const ItemModifiersCompanion record = ItemModifiersCompanion::insert(itemId, addOn.name, {.extraPrice = addOn.price});
      Task<std::int64_t> inserting = tx.insert(modifiers(), record);
      co_await std::move(inserting);
    }
  }
}

// One row inside its own savepoint; what it learned goes into the state only
// once the savepoint has been released.
Task<RowWritten> writeRow(Transaction tx, ItemImportRow row, const ApplyState* state, bool updateExisting,
                          bool updateStock) {
  RowWritten written;
  const QString categoryKey = row.category.trimmed().toLower();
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
    const QString code = row.code.value_or(generatedItemCode());
    const bool unlimited = row.unlimited.value_or(false);
    const double stock = row.stock.value_or(0);
    const ItemsCompanion record = ItemsCompanion::insert(
        row.name, categoryId, row.price.value_or(0),
        {.code = std::optional<QString>(code),
         .taxPercent = row.tax.value_or(0),
         .discountPercent = row.discountPercent.value_or(0),
         .discountAmount = row.discountAmount.value_or(0),
         .hsnCode = row.hsn,
         .stockQty = stock,
         .unlimitedStock = unlimited,
         .isActive = row.active.value_or(true),
         .sortOrder = sortOrder,
         .priceIncludesTax = row.priceIncludesTax.value_or(false),
         .sellUnit = row.sellUnit.value_or(QStringLiteral("NOS")),
         .costPrice = row.cost,
         .lowStockThreshold = row.lowStock});
    Task<std::int64_t> inserting = tx.insert(items(), record);
    itemId = co_await std::move(inserting);
    if (!unlimited && stock != 0) {
      co_await StockLedger::record(tx, itemId, StockMovementType::import, stock, stock);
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
      co_await StockLedger::record(tx, itemId, StockMovementType::import, *row.stock, *row.stock - item.stockQty);
    }
    written.outcome = RowOutcome::updated;
  }
  if (row.has(ItemColumn::wholesale)) {
    written.wholesale = std::pair{itemId, row.wholesale && *row.wholesale > 0 ? row.wholesale : std::nullopt};
  }
  co_await replaceExtras(tx, row, itemId);
  co_return written;
}

Task<ApplyState> applyRows(Transaction tx, std::shared_ptr<const ItemImportPlan> plan, ApplyState state,
                           ItemApplyOptions options) {
  const std::size_t total = plan->rows.size();
  for (std::size_t i = 0; i < total; ++i) {
    options.progress.step(i, total);
    const ItemImportRow& row = plan->rows[i];
    const ApplyState* known = &state;
    try {
      Task<RowWritten> saving = tx.transaction([row, known, options](Transaction savepoint) {
        return writeRow(std::move(savepoint), row, known, options.updateExisting, options.updateStock);
      });
      const RowWritten written = co_await std::move(saving);
      if (written.newCategory) state.categoryIds.insert(*written.newCategory);
      if (written.sortOrder) state.nextSortOrder[written.sortOrder->first] = written.sortOrder->second;
      if (written.wholesale) state.wholesale.push_back(*written.wholesale);
      if (written.outcome == RowOutcome::created) ++state.result.created;
      if (written.outcome == RowOutcome::updated) ++state.result.updated;
    } catch (const std::exception& error) {
      AppLog::w(QStringLiteral("Row %1 import error").arg(row.rowNumber), error);
      ++state.result.failed;
    }
  }
  options.progress.step(total, total);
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
  Task<ApplyState> applying = db.transaction([shared, state, options](Transaction tx) {
    return applyRows(std::move(tx), shared, state, options);
  });
  ApplyState done = co_await std::move(applying);

  if (options.wholesale) {
    for (const auto& [itemId, price] : done.wholesale) co_await options.wholesale->setWholesalePrice(itemId, price);
  }
  co_await AppNotifier::scanStock(db);
  co_return done.result;
}

}  // namespace morvado
