// What the items screen watches: the catalogue in the register's order
// (category, sort order, id) up to 2000 rows, the products matching a search
// across the whole catalogue, and the count of active products.
//
//   container.listen(itemsScreenItemsProvider(std::nullopt), onItems);       // the first 2000
//   container.listen(itemsScreenItemsProvider(QString("tea")), onMatches);   // name or code holds "tea"
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

inline constexpr int kItemsScreenLimit = 2000;

// Name or code, in any letter case, holds `query` (spaces count); an empty
// query matches every product.
bool itemMatchesQuery(const Item& item, const QString& query);

// None: every product; a text: those matching it.
Stream<std::vector<Item>> watchCatalogueItems(DatabaseExecutor db, std::optional<QString> query);
// Every product, for the reorder mode: with a category, its products by sort
// order and id; without, all by category, sort order and id. No limit.
Task<std::vector<Item>> itemsInOrder(DatabaseExecutor db, std::optional<std::int64_t> categoryId);

extern const ProviderFamily<std::optional<QString>, StreamProvider<std::vector<Item>>> itemsScreenItemsProvider;

}  // namespace morvado
