/*
 * Picks the items that are low or out of stock and works out how much of each to order.
 */
#include "features/inventory/data/reorder_suggestion.h"

#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"

#include <algorithm>
#include <cmath>

namespace morvado {

std::vector<Item> reorderCandidates(const std::vector<Item>& trackedItems) {
  std::vector<Item> candidates;
  std::copy_if(trackedItems.begin(), trackedItems.end(), std::back_inserter(candidates),
               [](const Item& item) { return isLowStock(item) || isOutOfStock(item); });
  return candidates;
}

double suggestedReorderQuantity(const Item& item) {
  // Stock below zero raises the amount: level 10 and stock -4 give 24. A result of 3.8 stays for a
  // decimal unit and becomes 4 for a whole one.
  double quantity = 2 * effectiveLowStockThreshold(item) - item.stockQty;
  if (!sellUnitFromStorage(item.sellUnit).isDecimal) quantity = std::ceil(quantity);
  return std::max(quantity, 1.0);
}

QString suggestedReorderText(const Item& item) {
  return sellUnitFromStorage(item.sellUnit).formatQty(suggestedReorderQuantity(item));
}

}  // namespace morvado
