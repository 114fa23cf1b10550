// Which items to reorder and how much: the low and out-of-stock items of a
// list, each suggested enough to reach twice its low-stock level.
//
//   std::vector<Item> candidates = reorderCandidates(trackedItems);
//   QString text = suggestedReorderText(item);   // stock 3, level 10, whole unit: "17"
#pragma once

#include "core/database/generated/items_table.h"

#include <QString>

#include <vector>

namespace morvado {

// The items low or out of stock, in the list's order.
std::vector<Item> reorderCandidates(const std::vector<Item>& trackedItems);
// 2 × level − stock, rounded up for a whole unit, at least 1.
double suggestedReorderQuantity(const Item& item);
// The suggestion written by the item's unit.
QString suggestedReorderText(const Item& item);

}  // namespace morvado
