#include "features/inventory/data/item_price_preset_repository.h"

namespace morvado {

Task<std::vector<ItemPricePreset>> ItemPricePresetRepository::forItem(std::int64_t itemId) const {
  auto database = database_;
  const ItemPricePresetsTable& presets = database->itemPricePresets();
  Task<std::vector<ItemPricePreset>> reading = database->select(presets)
                                                   .where(presets.itemId.equals(itemId))
                                                   .orderBy({presets.sortOrder.asc(), presets.quantity.asc()})
                                                   .get();
  co_return co_await std::move(reading);
}

}  // namespace morvado
