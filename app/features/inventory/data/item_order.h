// The order the register shows products in: items.sort_order, ties by id.
// A new product goes after the last one of its category; the items screen's
// reorder mode writes a dragged order back as 0, 1, 2, ...
//
//   std::int64_t next = co_await nextItemSortOrder(db, categoryId);
//   co_await persistItemSortOrder(db, {idB, idC, idA});   // one transaction
#pragma once

#include "core/database/database_executor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvado {

// 0 for a category without products, else one above its largest sort order.
Task<std::int64_t> nextItemSortOrder(DatabaseExecutor db, std::int64_t categoryId);
// Gives the i-th id the sort order i; all or nothing.
Task<void> persistItemSortOrder(DatabaseExecutor db, std::vector<std::int64_t> orderedIds);

// A drop of the row at `from` at `to`, `to` counted as if the row were still in
// its place (dropping the first of three below the last is 0 -> 3).
template <class T>
void moveInOrder(std::vector<T>& rows, int from, int to) {
  if (from < 0 || from >= static_cast<int>(rows.size())) return;
  if (from < to) --to;
  to = std::clamp(to, 0, static_cast<int>(rows.size()) - 1);
  T moved = std::move(rows[from]);
  rows.erase(rows.begin() + from);
  rows.insert(rows.begin() + to, std::move(moved));
}

}  // namespace morvado
