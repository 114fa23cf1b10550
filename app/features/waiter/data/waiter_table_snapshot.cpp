/*
 * Turns a table and its cart lines into the record phones get, and finds a table by id for callers
 * that cannot go on without one.
 */
#include "features/waiter/data/waiter_table_snapshot.h"

#include "domain/money.h"

namespace morvado {

WaiterTable waiterTableSnapshot(const DiningTable& table, const std::vector<CartItem>& lines, bool billed,
                                bool withLines) {
  WaiterTable snapshot{.id = table.id, .name = table.name, .occupied = !lines.empty(), .billed = billed && !lines.empty()};
  double count = 0.0;
  Money total;
  for (const CartItem& line : lines) {
    count += line.quantity;
    const Money lineTotal = line.total();
    total += lineTotal;
    // Count and total are summed either way: quantities 2 and 0.5 give an item count of 2.5 with
    // or without lines.
    if (withLines) snapshot.lines.push_back({.name = line.item.name, .qty = line.quantity, .total = lineTotal.rupees()});
  }
  snapshot.itemCount = count;
  snapshot.total = total.rupees();
  return snapshot;
}

// The result refers into the passed vector, which must outlive it unchanged.
const DiningTable& waiterTableById(const std::vector<DiningTable>& tables, const QString& tableId) {
  for (const DiningTable& table : tables) {
    if (table.id == tableId) return table;
  }
  throw WaiterOrderException(QStringLiteral("That table no longer exists."), 404);
}

}  // namespace morvado
