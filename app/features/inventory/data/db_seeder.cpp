/*
 * Writes a sample catalogue in one transaction. seed() picks the specs by business type, then
 * seedIfEmpty() looks for a category, inserts the categories one at a time and finally writes the
 * items as a single batch. Categories go first because each item row carries the id its category
 * was given on insert. Both the check in seedIfEmpty() and isInventoryEmpty() look at categories
 * alone, so items play no part in what counts as empty.
 */
#include "features/inventory/data/db_seeder.h"

#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "features/inventory/data/sample_catalogues.h"

namespace morvado {

namespace {

using tables::categories;
using tables::items;

ItemsCompanion itemOf(const SeedItemSpec& spec, std::int64_t categoryId, bool writeUnit) {
  ItemsCompanion optional{.code = std::optional<QString>(spec.code), .taxPercent = spec.taxPercent,
                          .stockQty = spec.stock};
  // False for the restaurant's menu: the field stays unset and spec.unit is ignored.
  if (writeUnit) optional.sellUnit = spec.unit;
  return ItemsCompanion::insert(spec.name, categoryId, spec.price, optional);
}

Task<void> seedIfEmpty(Transaction tx, std::vector<SeedCategorySpec> catalogue, bool writeUnits) {
  Task<std::vector<Category>> reading = tx.select(categories()).limit(1).get();
  const std::vector<Category> existing = co_await std::move(reading);
  if (!existing.empty()) co_return;
  std::vector<ItemsCompanion> rows;
  for (const SeedCategorySpec& category : catalogue) {
    Task<std::int64_t> inserting = tx.insert(categories(), CategoriesCompanion::insert(category.name));
    const std::int64_t categoryId = co_await std::move(inserting);
    for (const SeedItemSpec& item : category.items) rows.push_back(itemOf(item, categoryId, writeUnits));
  }
  // Categories without items leave nothing to batch; those already inserted stay.
  if (rows.empty()) co_return;
  Task<void> writing = tx.batch([rows](Batch& batch) { batch.insertAll(items(), rows); });
  co_await std::move(writing);
}

}  // namespace

Task<bool> DbSeeder::isInventoryEmpty() const {
  // The coroutine's own share keeps the database alive across the co_await below.
  auto database = database_;
  Task<std::vector<Category>> reading = database->select(database->categories()).limit(1).get();
  std::vector<Category> found = co_await std::move(reading);
  co_return found.empty();
}

Task<void> DbSeeder::seed(BusinessType type) const {
  auto database = database_;
  const bool restaurant = type == BusinessType::restaurant;
  std::vector<SeedCategorySpec> catalogue = restaurant ? restaurantMenu() : sampleCatalogFor(type);
  // Checked inside the transaction, so two seeds never both write.
  Task<void> seeding = database->transaction([catalogue, restaurant](Transaction tx) -> Task<void> {
    return seedIfEmpty(tx, catalogue, !restaurant);
  });
  co_await std::move(seeding);
}

}  // namespace morvado
