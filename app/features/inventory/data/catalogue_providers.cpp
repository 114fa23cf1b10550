/*
 * Builds live queries over the items table and wraps each in an auto-disposing provider that
 * watches the database provider. The lists are ordered and capped in SQL, while the count is taken
 * over the whole table and so can exceed the length of a list.
 */
#include "features/inventory/data/catalogue_providers.h"

#include "core/database/select_query.h"

#include <cmath>
#include <tuple>

namespace morvado {

namespace {

using tables::items;

}  // namespace

// The SQL order and the comparison given to watchInOrder use the same two keys and must change
// together. The id settles equal sort orders.
Stream<std::vector<Item>> watchItemsByCategory(DatabaseExecutor db, std::optional<std::int64_t> categoryId) {
  SelectQuery<ItemsTable> query = db.select(items());
  // Without a category no condition is added, so items of all categories are listed.
  if (categoryId) query = query.where(items().categoryId.equals(*categoryId));
  // A sale changes a few items' stock: only those rows are read again.
  return query.orderBy({items().sortOrder.asc(), items().id.asc()})
      .limit(kCatalogueListLimit)
      .watchInOrder([](const Item& a, const Item& b) { return std::tie(a.sortOrder, a.id) < std::tie(b.sortOrder, b.id); });
}

// The limit applies after ordering, so in a larger catalogue the categories that sort last are cut
// off.
Stream<std::vector<Item>> watchAllItems(DatabaseExecutor db) {
  return db.select(items())
      .orderBy({items().categoryId.asc(), items().sortOrder.asc(), items().id.asc()})
      .limit(kCatalogueListLimit)
      .watch();
}

Stream<std::int64_t> watchActiveItemCount(DatabaseExecutor db) {
  return db.customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM items WHERE IFNULL(is_active, 1) != 0"), {},
                         {QStringLiteral("items")})
      .watch()
      .map([](const std::vector<QueryRow>& rows) -> std::int64_t {
        if (rows.empty()) return 0;
        // A missing row or a null count both give 0.
        const std::optional<double> count = rows.front().read<std::optional<double>>(QStringLiteral("c"));
        return count ? static_cast<std::int64_t>(std::trunc(*count)) : 0;
      });
}

const ProviderFamily<std::optional<std::int64_t>, StreamProvider<std::vector<Item>>> itemsByCategoryProvider{
    "itemsByCategoryProvider",
    [](Ref& ref, const std::optional<std::int64_t>& categoryId) {
      return watchItemsByCategory(*ref.watch(appDatabaseProvider), categoryId);
    },
    Disposal::AutoDispose};

const StreamProvider<std::vector<Item>> allItemsProvider{
    "allItemsProvider", [](Ref& ref) { return watchAllItems(*ref.watch(appDatabaseProvider)); },
    Disposal::AutoDispose};

const StreamProvider<std::int64_t> totalItemCountProvider{
    "totalItemCountProvider", [](Ref& ref) { return watchActiveItemCount(*ref.watch(appDatabaseProvider)); },
    Disposal::AutoDispose};

}  // namespace morvado
