#include "features/inventory/data/items_screen_queries.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::items;

const QString kMatching = QStringLiteral(
    "SELECT * FROM items WHERE instr(lower(name), ?) > 0 OR instr(lower(IFNULL(code, '')), ?) > 0 "
    "ORDER BY category_id, sort_order, id");

}  // namespace

bool itemMatchesQuery(const Item& item, const QString& query) {
  if (query.isEmpty()) return true;
  const QString wanted = query.toLower();
  return item.name.toLower().contains(wanted) || (item.code && item.code->toLower().contains(wanted));
}

Stream<std::vector<Item>> watchCatalogueItems(DatabaseExecutor db, std::optional<QString> query) {
  if (!query || query->isEmpty()) {
    return db.select(items())
        .orderBy({items().categoryId.asc(), items().sortOrder.asc(), items().id.asc()})
        .limit(kItemsScreenLimit)
        .watch();
  }
  // SQLite lowers ASCII only; the rows are checked again with Qt's rule.
  const QString wanted = query->toLower();
  return db.customSelect(kMatching, {SqlValue(wanted), SqlValue(wanted)}, {QStringLiteral("items")})
      .watch()
      .map([wanted](const std::vector<QueryRow>& rows) {
        std::vector<Item> found;
        for (const QueryRow& row : rows) {
          Item item = ItemsTable::read(row, QString());
          if (itemMatchesQuery(item, wanted)) found.push_back(std::move(item));
          if (static_cast<int>(found.size()) == kItemsScreenLimit) break;
        }
        return found;
      });
}

Task<std::vector<Item>> itemsInOrder(DatabaseExecutor db, std::optional<std::int64_t> categoryId) {
  if (categoryId) {
    return db.select(items())
        .where(items().categoryId.equals(*categoryId))
        .orderBy({items().sortOrder.asc(), items().id.asc()})
        .get();
  }
  return db.select(items()).orderBy({items().categoryId.asc(), items().sortOrder.asc(), items().id.asc()}).get();
}

const ProviderFamily<std::optional<QString>, StreamProvider<std::vector<Item>>> itemsScreenItemsProvider{
    "itemsScreenItemsProvider",
    [](Ref& ref, const std::optional<QString>& query) {
      return watchCatalogueItems(*ref.watch(appDatabaseProvider), query);
    },
    Disposal::AutoDispose};

}  // namespace morvado
