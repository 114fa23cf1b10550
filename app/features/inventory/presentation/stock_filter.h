// Which tracked items the stock levels list shows: by category, by status
// (all, low, out) and by a search of name or code.
#pragma once

#include "core/database/generated/items_table.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

enum class StockFilter { all, low, out };

// "low" and "out" exactly; anything else, or none, is all.
StockFilter stockFilterFromQuery(const std::optional<QString>& value);

// The items of `tracked` that pass, in its order. The search is trimmed and
// compared lower-cased with the name and the code.
std::vector<Item> filterStockItems(const std::vector<Item>& tracked, StockFilter filter, const QString& search,
                                   std::optional<std::int64_t> categoryId);

// The items whose stock is tracked, in order.
std::vector<Item> trackedItems(const std::vector<Item>& items);

}  // namespace morvado
