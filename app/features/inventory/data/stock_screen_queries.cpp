/*
 * Builds the database queries behind the stock screen and wraps the live ones in providers. The
 * item and category queries come in two forms, a stream that follows the tables and a single read,
 * both with the same order. The providers take the database from appDatabaseProvider and are
 * declared AutoDispose; the two families are keyed by movement kind and by item id.
 */
#include "features/inventory/data/stock_screen_queries.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::items;
using tables::stockMovements;
using tables::categories;

SelectQuery<ItemsTable> activeItemsQuery(DatabaseExecutor db) {
  return db.select(items()).where(items().isActive.equals(true)).orderBy({items().name.asc()});
}

}  // namespace

Stream<StockItems> watchActiveItemsByName(DatabaseExecutor db) { return activeItemsQuery(std::move(db)).watchShared(); }

Task<std::vector<Item>> activeItemsByName(DatabaseExecutor db) { return activeItemsQuery(std::move(db)).get(); }

Stream<std::vector<MovementRow>> watchRecentMovements(DatabaseExecutor db, std::optional<QString> kind) {
  // A left join keeps a movement whose item row no longer exists; an inner join would drop it from
  // the history.
  JoinedSelect query =
      db.select(stockMovements()).join({leftOuterJoin(items(), items().id.equalsColumn(stockMovements().itemId))});
  // The filter applies before the limit, so a chosen kind gives up to 300 movements of that kind,
  // not those among the latest 300 overall.
  if (kind) query = query.where(stockMovements().type.equals(*kind));
  return query.orderBy({stockMovements().id.desc()})
      .limit(kRecentMovementsLimit)
      .watch()
      .map([](const std::vector<TypedResult>& results) {
        std::vector<MovementRow> rows;
        rows.reserve(results.size());
        for (const TypedResult& result : results) {
          // readTableOrNull gives none where the join found no item, which becomes the row's empty
          // item.
          rows.push_back({result.readTable(stockMovements()), result.readTableOrNull(items())});
        }
        return rows;
      });
}

Stream<std::vector<Category>> watchCategoriesByName(DatabaseExecutor db) {
  return db.select(categories()).orderBy({categories().name.asc()}).watch();
}

Task<std::vector<Category>> categoriesByName(DatabaseExecutor db) {
  return db.select(categories()).orderBy({categories().name.asc()}).get();
}

const StreamProvider<StockItems> stockItemsProvider{
    "stockItemsProvider", [](Ref& ref) { return watchActiveItemsByName(*ref.watch(appDatabaseProvider)); },
    Disposal::AutoDispose};

const ProviderFamily<std::optional<QString>, StreamProvider<std::vector<MovementRow>>> recentMovementsProvider{
    "recentMovementsProvider",
    [](Ref& ref, const std::optional<QString>& kind) {
      return watchRecentMovements(*ref.watch(appDatabaseProvider), kind);
    },
    Disposal::AutoDispose};

const ProviderFamily<std::int64_t, StreamProvider<std::vector<StockMovement>>> itemMovementsProvider{
    "itemMovementsProvider",
    [](Ref& ref, const std::int64_t& itemId) {
      return StockLedger::watchForItem(*ref.watch(appDatabaseProvider), itemId);
    },
    Disposal::AutoDispose};

const StreamProvider<std::vector<Category>> allCategoriesProvider{
    "allCategoriesProvider", [](Ref& ref) { return watchCategoriesByName(*ref.watch(appDatabaseProvider)); },
    Disposal::AutoDispose};

}  // namespace morvado
