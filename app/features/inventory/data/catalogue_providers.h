// The catalogue as the register's grid and the items screen read it: live
// lists of items (of one category or all) and the count of active items. The
// categories come from allCategoriesProvider (stock_screen_queries.h).
//
//   const AsyncValue<std::vector<Item>>& items = container.read(itemsByCategoryProvider(categoryId));
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "features/inventory/data/stock_screen_queries.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// Both item lists stop here, which bounds what a screen builds.
inline constexpr int kCatalogueListLimit = 2000;

// Inactive items included; by sort order, then id.
Stream<std::vector<Item>> watchItemsByCategory(DatabaseExecutor db, std::optional<std::int64_t> categoryId);
// By category, sort order, then id.
Stream<std::vector<Item>> watchAllItems(DatabaseExecutor db);
// The number of items whose active flag is set or null, again after every change of the items.
Stream<std::int64_t> watchActiveItemCount(DatabaseExecutor db);

extern const ProviderFamily<std::optional<std::int64_t>, StreamProvider<std::vector<Item>>> itemsByCategoryProvider;

extern const StreamProvider<std::vector<Item>> allItemsProvider;

extern const StreamProvider<std::int64_t> totalItemCountProvider;

}  // namespace morvado
