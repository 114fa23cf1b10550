/*
 * Replaces and reads the price presets of an item. A write deletes the item's rows and inserts the
 * given pairs again in one transaction, so a failure halfway brings the old rows back. The item
 * editor's save and replaceAll share that path.
 */
#include "features/inventory/data/item_price_preset_repository.h"

namespace morvado {

namespace {

using tables::itemPricePresets;

Task<void> writeIn(Transaction tx, std::int64_t itemId, std::vector<PricePresetPair> pairs) {
  // The delete has to finish before the first insert, or it would take new rows with it. With
  // empty `pairs` nothing follows, and the item is left without presets.
  Task<int> deleting = tx.deleteWhere(itemPricePresets(), itemPricePresets().itemId.equals(itemId));
  co_await std::move(deleting);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    Task<std::int64_t> inserting =
        tx.insert(itemPricePresets(), ItemPricePresetsCompanion::insert(itemId, pairs[i].quantity, pairs[i].price,
                                                                    {.sortOrder = static_cast<std::int64_t>(i)}));
    co_await std::move(inserting);
  }
}

}  // namespace

Task<void> writeItemPresets(DatabaseExecutor db, std::int64_t itemId, std::vector<PricePresetPair> pairs) {
  // The lambda hands copies on, so the coroutine it starts owns its pairs and does not lean on the
  // lambda's captures.
  Task<void> writing =
      db.transaction([itemId, pairs](Transaction tx) { return writeIn(std::move(tx), itemId, pairs); });
  co_await std::move(writing);
}

Task<void> ItemPricePresetRepository::replaceAll(std::int64_t itemId, std::vector<PricePresetPair> pairs) const {
  // This copy lives in the coroutine's frame and keeps the database object alive while the write
  // is suspended, even if the repository goes away.
  auto database = database_;
  co_await writeItemPresets(*database, itemId, std::move(pairs));
}

Task<std::vector<ItemPricePreset>> ItemPricePresetRepository::forItem(std::int64_t itemId) const {
  auto database = database_;
  const ItemPricePresetsTable& presets = database->itemPricePresets();
  Task<std::vector<ItemPricePreset>> reading = database->select(presets)
                                                   .where(presets.itemId.equals(itemId))
                                                   .orderBy({presets.sortOrder.asc(), presets.quantity.asc()})
                                                   .get();
  co_return co_await std::move(reading);
}

const Provider<std::shared_ptr<ItemPricePresetRepository>> itemPricePresetRepositoryProvider{
    "itemPricePresetRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ItemPricePresetRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
