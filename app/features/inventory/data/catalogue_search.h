// The register's search of the whole catalogue, not only of the items a list
// holds: the items whose name or code holds the text in any letter case
// (spaces count; letters beyond ASCII in their own case), in the register's
// order (sort order, then id), the first kCatalogueSearchLimit of them; with a
// category, only its items.
//
//   CatalogueMatches found = co_await findCatalogueMatches(db, QStringLiteral("product 4999"), std::nullopt);
//   container.listen(catalogueMatchesProvider({.text = "milk"}), onMatches);   // follows the items table
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"

#include <QString>

#include <cstdint>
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

Task<CatalogueMatches> findCatalogueMatches(DatabaseExecutor db, CatalogueSearch search);
Stream<CatalogueMatches> watchCatalogueMatches(DatabaseExecutor db, CatalogueSearch search);

inline const ProviderFamily<CatalogueSearch, StreamProvider<CatalogueMatches>> catalogueMatchesProvider{
    "catalogueMatchesProvider",
    [](Ref& ref, const CatalogueSearch& search) { return watchCatalogueMatches(*ref.watch(appDatabaseProvider), search); },
    Disposal::AutoDispose};

}  // namespace morvado
