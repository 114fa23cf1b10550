// The register's search of the whole catalogue, not only of the items a list
// holds: the items whose name or code holds the text in any letter case
// (spaces count; letters beyond ASCII in their own case), in the register's
// order (sort order, then id), the first kCatalogueSearchLimit of them; with a
// category, only its items. Two ways give the same matches: LIKE over every
// row, for a search once (posctl) or before the index is read, and the
// catalogue's search index in memory (catalogue_search_index.h), which a
// screen that searches keeps, so a keystroke reads only the rows it shows.
//
//   CatalogueMatches found = co_await findCatalogueMatches(db, {.text = QStringLiteral("product 4999")});
//   container.listen(catalogueMatchesProvider({.text = "milk"}), onMatches);   // follows the items table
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
#include <tuple>
#include <vector>

namespace morvado {

inline constexpr int kCatalogueSearchLimit = 200;

struct CatalogueMatches {
  std::vector<Item> items;
  bool more = false;  // further items match beyond those
};

struct CatalogueSearch {
  QString text;
  std::optional<std::int64_t> categoryId{};
  bool operator<(const CatalogueSearch& other) const {
    return std::tie(text, categoryId) < std::tie(other.text, other.categoryId);
  }
};

// A search once, by LIKE over every row.
Task<CatalogueMatches> findCatalogueMatches(DatabaseExecutor db, CatalogueSearch search);
// The matches of `search` in `index`, their rows read from `db`.
Task<CatalogueMatches> matchesIn(DatabaseExecutor db, std::shared_ptr<const CatalogueSearchIndex> index,
                                 CatalogueSearch search);

// Read again after each write of the items table; a screen that searches keeps it while it may search again.
extern const StreamProvider<std::shared_ptr<const CatalogueSearchIndex>> catalogueSearchIndexProvider;

// Follows the items table through the index; before the index is read, by LIKE.
Task<CatalogueMatches> watchedCatalogueMatches(DatabaseExecutor db,
                                               std::optional<std::shared_ptr<const CatalogueSearchIndex>> index,
                                               std::exception_ptr indexError, CatalogueSearch search);

extern const ProviderFamily<CatalogueSearch, FutureProvider<CatalogueMatches>> catalogueMatchesProvider;

}  // namespace morvado
