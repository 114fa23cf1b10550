// Which tracked items the stock levels list shows: by category, by status
// (all, low, out) and by a search of name or code. The list names its items
// by their places in the screen's list of active items, so narrowing it never
// copies them.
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

// The places in `items` of those at `tracked` that pass, in order. The search
// is trimmed and compared lower-cased with the name and the code.
std::vector<std::uint32_t> filterStockItems(const std::vector<Item>& items, const std::vector<std::uint32_t>& tracked,
                                            StockFilter filter, const QString& search,
                                            std::optional<std::int64_t> categoryId);

// The places in `items` of those whose stock is tracked, in order.
std::vector<std::uint32_t> trackedPlaces(const std::vector<Item>& items);
// The items whose stock is tracked, in order.
std::vector<Item> trackedItems(const std::vector<Item>& items);

}  // namespace morvado
