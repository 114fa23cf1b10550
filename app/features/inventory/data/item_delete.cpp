/*
 * Removes a product and the rows that hang on it inside one database transaction.
 * deleteCatalogueItem opens the transaction and deleteIn does the work: first the check against
 * bills, then the dependent rows, then the item and its stock notice. A refusal leaves as an
 * ItemDeleteRefused exception.
 */
#include "features/inventory/data/item_delete.h"

#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "features/notifications/data/app_notifier.h"

namespace morvado {

namespace {

const char kOnBills[] = "This product is on saved bills and cannot be deleted.";

// Asks both the current and the archived bill lines, so a product sold only on archived bills
// still counts as sold.
Task<bool> isOnBills(Transaction tx, std::int64_t itemId) {
  Task<std::vector<QueryRow>> reading =
      tx.customSelect(QStringLiteral("SELECT EXISTS(SELECT 1 FROM bill_items WHERE item_id = ?) OR "
                                     "EXISTS(SELECT 1 FROM archived_bill_items WHERE item_id = ?) AS sold"),
                      {SqlValue(itemId), SqlValue(itemId)})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return !rows.empty() && rows.front().read<bool>(QStringLiteral("sold"));
}

// The sales check reads inside the transaction that deletes, so a sale
// committed a moment before is seen.
Task<void> deleteIn(Transaction tx, std::int64_t itemId) {
  // Stands before the first delete, so a refused product has lost nothing.
  if (co_await isOnBills(tx, itemId)) throw ItemDeleteRefused(kOnBills);
  static const RecipeIngredientsTable recipes;
  static const ItemModifiersTable modifiers;
  static const ItemPricePresetsTable presets;
  static const ItemsTable items;
  Task<int> recipeLines =
      tx.deleteWhere(recipes, recipes.itemId.equals(itemId) || recipes.ingredientId.equals(itemId));
  co_await std::move(recipeLines);
  Task<int> addOns = tx.deleteWhere(modifiers, modifiers.itemId.equals(itemId));
  co_await std::move(addOns);
  Task<int> packs = tx.deleteWhere(presets, presets.itemId.equals(itemId));
  co_await std::move(packs);
  // The item's own row goes after the rows that name its id, so no step leaves them pointing at a
  // missing item.
  Task<int> row = tx.deleteWhere(items, items.id.equals(itemId));
  co_await std::move(row);
  co_await AppNotifier::resolve(tx, AppNotifier::stockKey(itemId));
}

}  // namespace

Task<void> deleteCatalogueItem(DatabaseExecutor db, std::int64_t itemId) {
  // The lambda only calls deleteIn, which keeps the transaction and the id as its own parameters,
  // so nothing in the coroutine refers to the lambda's captures.
  Task<void> deleting = db.transaction([itemId](Transaction tx) { return deleteIn(std::move(tx), itemId); });
  co_await std::move(deleting);
}

}  // namespace morvado
