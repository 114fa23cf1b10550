#include "features/inventory/data/stock_screen_queries.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

const ItemsTable& items() {
  static const ItemsTable table;
  return table;
}

const StockMovementsTable& movements() {
  static const StockMovementsTable table;
  return table;
}

const CategoriesTable& categories() {
  static const CategoriesTable table;
  return table;
}

SelectQuery<ItemsTable> activeItemsQuery(DatabaseExecutor db) {
  return db.select(items()).where(items().isActive.equals(true)).orderBy({items().name.asc()});
}

}  // namespace

Stream<std::vector<Item>> watchActiveItemsByName(DatabaseExecutor db) {
  return activeItemsQuery(std::move(db)).watch();
}

Task<std::vector<Item>> activeItemsByName(DatabaseExecutor db) { return activeItemsQuery(std::move(db)).get(); }

Stream<std::vector<MovementRow>> watchRecentMovements(DatabaseExecutor db, std::optional<QString> kind) {
  JoinedSelect query =
      db.select(movements()).join({leftOuterJoin(items(), items().id.equalsColumn(movements().itemId))});
  if (kind) query = query.where(movements().type.equals(*kind));
  return query.orderBy({movements().id.desc()})
      .limit(kRecentMovementsLimit)
      .watch()
      .map([](const std::vector<TypedResult>& results) {
        std::vector<MovementRow> rows;
        rows.reserve(results.size());
        for (const TypedResult& result : results) {
          rows.push_back({result.readTable(movements()), result.readTableOrNull(items())});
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

}  // namespace morvado
