// What the stock screen and its dialogs watch: the active items, the recent
// movements of every item (of one kind or all), one item's history and the
// categories. Each is a watch query, so sales, adjustments and imports show
// up without reloading.
//
//   const auto& items = container.read(stockItemsProvider);              // AsyncValue<StockItems>
//   container.listen(recentMovementsProvider(std::nullopt), onMovements);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "features/inventory/data/stock_ledger.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// A movement and its item; none when the item is gone.
struct MovementRow {
  StockMovement movement;
  std::optional<Item> item;

  bool operator==(const MovementRow&) const = default;
};

inline constexpr int kRecentMovementsLimit = 300;

// The active items, shared by the screen, its tabs and its dialogs.
using StockItems = std::shared_ptr<const std::vector<Item>>;

Stream<StockItems> watchActiveItemsByName(DatabaseExecutor db);
Task<std::vector<Item>> activeItemsByName(DatabaseExecutor db);
// The newest movements first; only those of the kind's storage code when one is given.
Stream<std::vector<MovementRow>> watchRecentMovements(DatabaseExecutor db, std::optional<QString> kind);
Stream<std::vector<Category>> watchCategoriesByName(DatabaseExecutor db);
Task<std::vector<Category>> categoriesByName(DatabaseExecutor db);

extern const StreamProvider<StockItems> stockItemsProvider;

extern const ProviderFamily<std::optional<QString>, StreamProvider<std::vector<MovementRow>>> recentMovementsProvider;

extern const ProviderFamily<std::int64_t, StreamProvider<std::vector<StockMovement>>> itemMovementsProvider;

extern const StreamProvider<std::vector<Category>> allCategoriesProvider;

}  // namespace morvado
