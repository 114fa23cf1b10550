/*
 * Finds the next free position in a category and rewrites positions from a list of ids. The
 * rewrite goes row by row inside one transaction, so the screen's order is stored whole or not at
 * all.
 */
#include "features/inventory/data/item_order.h"

#include "core/database/generated/items_table.h"

namespace morvado {

namespace {

using tables::items;

Task<void> writeOrder(Transaction tx, std::vector<std::int64_t> orderedIds) {
  for (std::size_t i = 0; i < orderedIds.size(); ++i) {
    // Products missing from the list keep their old number, and an id listed twice ends with its
    // later index.
    Task<int> updating = tx.update(items(), ItemsCompanion{.sortOrder = static_cast<std::int64_t>(i)},
                                   items().id.equals(orderedIds[i]));
    co_await std::move(updating);
  }
}

}  // namespace

Task<std::int64_t> nextItemSortOrder(DatabaseExecutor db, std::int64_t categoryId) {
  // MAX over no rows is NULL, so COALESCE gives -1 and the result is 0; a largest order of 4 gives
  // 5.
  Task<std::vector<QueryRow>> reading =
      db.customSelect(QStringLiteral("SELECT COALESCE(MAX(sort_order), -1) + 1 AS n FROM items WHERE category_id = ?"),
                      {SqlValue(categoryId)}, {QStringLiteral("items")})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return rows.empty() ? 0 : rows.front().read<std::int64_t>(QStringLiteral("n"));
}

Task<void> persistItemSortOrder(DatabaseExecutor db, std::vector<std::int64_t> orderedIds) {
  Task<void> writing =
      db.transaction([orderedIds](Transaction tx) { return writeOrder(std::move(tx), orderedIds); });
  co_await std::move(writing);
}

}  // namespace morvado
