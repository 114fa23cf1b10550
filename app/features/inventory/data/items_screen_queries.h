// What the items screen watches: the catalogue in the register's order
// (category, sort order, id) up to 2000 rows, and the products matching a
// search across the whole catalogue, found in memory over the screen's search
// index (catalogue_search_index.h) and read whole only for the rows shown.
//
//   container.listen(itemsScreenItemsProvider, onItems);                        // the first 2000
//   container.listen(itemsScreenMatchesProvider(QString("tea")), onMatches);    // name or code holds "tea"
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "features/inventory/data/catalogue_search_index.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

inline constexpr int kItemsScreenLimit = 2000;

// Name or code, in any letter case, holds `query` (spaces count); an empty
// query matches every product.
bool itemMatchesQuery(const Item& item, const QString& query);

// The first kItemsScreenLimit products by category, sort order and id.
Stream<std::vector<Item>> watchCatalogueItems(DatabaseExecutor db);
// The first kItemsScreenLimit products that match `query` in that order: their ids from `index`, their rows read.
Task<std::vector<Item>> itemsScreenMatches(DatabaseExecutor db, std::shared_ptr<const CatalogueSearchIndex> index,
                                           QString query);
// Every product, for the reorder mode: with a category, its products by sort
// order and id; without, all by category, sort order and id. No limit.
Task<std::vector<Item>> itemsInOrder(DatabaseExecutor db, std::optional<std::int64_t> categoryId);

extern const StreamProvider<std::vector<Item>> itemsScreenItemsProvider;
// Read again after each write of the items table; the screen keeps it from its first search on.
extern const StreamProvider<std::shared_ptr<const CatalogueSearchIndex>> itemsScreenSearchIndexProvider;
// The matches of a search text, again after each write of the items table; none until the index has been read.
extern const ProviderFamily<QString, FutureProvider<std::optional<std::vector<Item>>>> itemsScreenMatchesProvider;

}  // namespace morvado
