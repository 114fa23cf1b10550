/*
 * Feeds the items screen from two sides: a live query of the first rows, and a search that asks an
 * in-memory index for ids and then reads only those rows. The matches provider watches both the
 * database and the index provider, so a new index runs the search again for the same text. Lists
 * that span categories share one sort order, so browsing, searching and reordering agree.
 */
#include "features/inventory/data/items_screen_queries.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::items;

std::vector<OrderingTerm> screenOrder() {
  return {items().categoryId.asc(), items().sortOrder.asc(), items().id.asc()};
}

// Turns the state of the index into a result. The error is checked first, so it wins over any
// index still at hand. No index yet gives none, which differs from an empty list: that means the
// search ran and nothing matched.
Task<std::optional<std::vector<Item>>> watchedMatches(DatabaseExecutor db,
                                                      std::optional<std::shared_ptr<const CatalogueSearchIndex>> index,
                                                      std::exception_ptr indexError, QString query) {
  if (indexError) std::rethrow_exception(indexError);
  if (!index) co_return std::nullopt;
  Task<std::vector<Item>> matching = itemsScreenMatches(std::move(db), std::move(*index), std::move(query));
  co_return co_await std::move(matching);
}

}  // namespace

bool itemMatchesQuery(const Item& item, const QString& query) {
  if (query.isEmpty()) return true;
  const QString wanted = query.toLower();
  return item.name.toLower().contains(wanted) || (item.code && item.code->toLower().contains(wanted));
}

Stream<std::vector<Item>> watchCatalogueItems(DatabaseExecutor db) {
  return db.select(items()).orderBy(screenOrder()).limit(kItemsScreenLimit).watch();
}

Task<std::vector<Item>> itemsScreenMatches(DatabaseExecutor db, std::shared_ptr<const CatalogueSearchIndex> index,
                                           QString query) {
  const std::vector<std::int64_t> ids = index->find(query, std::nullopt, kItemsScreenLimit);
  if (ids.empty()) co_return std::vector<Item>{};
  // The ids only pick the rows, so the screen order is asked for again here. No limit is needed,
  // as the index was already asked for at most kItemsScreenLimit ids.
  Task<std::vector<Item>> reading = db.select(items()).where(items().id.isIn(ids)).orderBy(screenOrder()).get();
  co_return co_await std::move(reading);
}

Task<std::vector<Item>> itemsInOrder(DatabaseExecutor db, std::optional<std::int64_t> categoryId) {
  if (categoryId) {
    // The category is the same for all these rows, so the sort leaves it out.
    return db.select(items())
        .where(items().categoryId.equals(*categoryId))
        .orderBy({items().sortOrder.asc(), items().id.asc()})
        .get();
  }
  return db.select(items()).orderBy(screenOrder()).get();
}

const StreamProvider<std::vector<Item>> itemsScreenItemsProvider{
    "itemsScreenItemsProvider", [](Ref& ref) { return watchCatalogueItems(*ref.watch(appDatabaseProvider)); },
    Disposal::AutoDispose};

const StreamProvider<std::shared_ptr<const CatalogueSearchIndex>> itemsScreenSearchIndexProvider{
    "itemsScreenSearchIndexProvider",
    [](Ref& ref) { return watchCatalogueSearchIndex(*ref.watch(appDatabaseProvider), CatalogueIndexKind::itemsScreen); },
    Disposal::AutoDispose};

const ProviderFamily<QString, FutureProvider<std::optional<std::vector<Item>>>> itemsScreenMatchesProvider{
    "itemsScreenMatchesProvider",
    [](Ref& ref, const QString& query) {
      const AsyncValue<std::shared_ptr<const CatalogueSearchIndex>>& index = ref.watch(itemsScreenSearchIndexProvider);
      return watchedMatches(*ref.watch(appDatabaseProvider), index.optionalValue(),
                            index.hasError() ? index.error() : nullptr, query);
    },
    Disposal::AutoDispose};

}  // namespace morvado
