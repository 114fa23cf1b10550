// A dining table as phones see it, from the lines running on it.
#pragma once

#include "features/billing/data/cart_item.h"
#include "features/kitchen/data/dining_table.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QString>

#include <vector>

namespace morvado {

// Occupied when it has lines; billed only with lines; the total is the sum of
// the line totals (no bill discount); lines only when asked for.
WaiterTable waiterTableSnapshot(const DiningTable& table, const std::vector<CartItem>& lines, bool billed,
                                bool withLines);

// The table of that id; WaiterOrderException 404 "That table no longer exists." otherwise.
const DiningTable& waiterTableById(const std::vector<DiningTable>& tables, const QString& tableId);

}  // namespace morvado
