// ItemPricePresetRepository: the fixed packs an item is also sold in (a pack
// of 6, 500 g of an item kept in kilograms), each with its own price.
// Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/providers/provider.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

class ItemPricePresetRepository {
 public:
  explicit ItemPricePresetRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // By sort order, then by quantity.
  Task<std::vector<ItemPricePreset>> forItem(std::int64_t itemId) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<ItemPricePresetRepository>> itemPricePresetRepositoryProvider{
    "itemPricePresetRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ItemPricePresetRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
