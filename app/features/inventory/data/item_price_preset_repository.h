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

// A price for one quantity in the item's sell unit: 0.5 under KGS is 500 g.
struct PricePresetPair {
  double price = 0;
  double quantity = 0;

  bool operator==(const PricePresetPair&) const = default;
};

// Deletes the item's presets and writes `pairs` in their order (sort order 0,
// 1, ...) on the executor it is given: the item editor's save joins its
// transaction. No validation here.
Task<void> writeItemPresets(DatabaseExecutor db, std::int64_t itemId, std::vector<PricePresetPair> pairs);

class ItemPricePresetRepository {
 public:
  explicit ItemPricePresetRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // By sort order, then by quantity.
  Task<std::vector<ItemPricePreset>> forItem(std::int64_t itemId) const;
  // writeItemPresets in one transaction of its own.
  Task<void> replaceAll(std::int64_t itemId, std::vector<PricePresetPair> pairs) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

extern const Provider<std::shared_ptr<ItemPricePresetRepository>> itemPricePresetRepositoryProvider;

}  // namespace morvado
