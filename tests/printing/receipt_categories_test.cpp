/*
 * Checks how bill lines are matched to category names for a receipt, against a database opened
 * through the provider container in a temporary folder. The catalogue is filled first, and its ids
 * then go into bill lines that cover a live item, a repeated one, one without its category, a
 * deleted one and a typed one. The map from the direct lookup then serves as the expected value
 * for the full print preparation.
 */
#include "features/hardware/data/receipt_print_preparation.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

struct Catalogue {
  std::int64_t chips = 0;
  std::int64_t cola = 0;
  std::int64_t orphan = 0;  // its category was deleted
  std::int64_t removed = 0;  // the item itself was deleted
};

// The coroutine takes the shared pointer by value, so its frame keeps the database alive across
// every co_await.
Task<Catalogue> fillCatalogue(std::shared_ptr<AppDatabase> db) {
  Catalogue catalogue;
  const std::int64_t snacks = co_await db->insert(db->categories(), CategoriesCompanion::insert("snacks"));
  const std::int64_t drinks = co_await db->insert(db->categories(), CategoriesCompanion::insert("Beverages"));
  const std::int64_t gone = co_await db->insert(db->categories(), CategoriesCompanion::insert("Seasonal"));
  catalogue.chips = co_await db->insert(db->items(), ItemsCompanion::insert("Chips", snacks, 20));
  catalogue.cola = co_await db->insert(db->items(), ItemsCompanion::insert("Cola", drinks, 40));
  catalogue.orphan = co_await db->insert(db->items(), ItemsCompanion::insert("Diya", gone, 15));
  catalogue.removed = co_await db->insert(db->items(), ItemsCompanion::insert("Old", snacks, 5));
  // Both deletes come after the inserts: the orphan must start out with a category that exists,
  // and the removed item must have had an id to leave on a bill line.
  co_await db->deleteWhere(db->categories(), db->categories().id.equals(gone));
  co_await db->deleteWhere(db->items(), db->items().id.equals(catalogue.removed));
  co_return catalogue;
}

BillItem lineOf(std::optional<std::int64_t> itemId, const char* name) {
  return BillItem{.itemId = itemId, .itemName = name, .quantity = 1};
}

TEST(ReceiptCategories, LinesGetTheirItemsCategoryFromTheDatabase) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  const Catalogue catalogue = runTaskToCompletion(fillCatalogue(db));
  // Chips stands here twice under one item id, yet the map below has a single entry for it.
  const std::vector<BillItem> items{lineOf(catalogue.chips, "Chips"), lineOf(catalogue.cola, "Cola"),
                                    lineOf(catalogue.chips, "Chips"), lineOf(catalogue.orphan, "Diya"),
                                    lineOf(catalogue.removed, "Old"), lineOf(std::nullopt, "Typed")};
  const CategoryNameByItemId names = runTaskToCompletion(categoryNamesForBillItems(db, items));
  // Six lines give three entries. An item without its category falls back to "Other", while a
  // deleted item and a typed line get no entry at all.
  EXPECT_EQ(names, (CategoryNameByItemId{{catalogue.chips, "snacks"}, {catalogue.cola, "Beverages"},
                                         {catalogue.orphan, "Other"}}));
  EXPECT_TRUE(runTaskToCompletion(categoryNamesForBillItems(db, {lineOf(std::nullopt, "Typed")})).empty());
  EXPECT_TRUE(runTaskToCompletion(categoryNamesForBillItems(db, {lineOf(catalogue.removed, "Old")})).empty());

  ShopProfile profile;
  // With the category switch still off the map stays empty, although these same items have
  // categories.
  EXPECT_TRUE(runTaskToCompletion(prepareReceiptPrint(db, profile, items)).categoryNameByItemId.empty());
  profile.printCategoryWise = true;
  const PreparedReceiptPrint prepared = runTaskToCompletion(prepareReceiptPrint(db, profile, items));
  EXPECT_TRUE(prepared.format.categoryWise);
  EXPECT_EQ(prepared.categoryNameByItemId, names);
}

}  // namespace
}  // namespace morvado::testing
