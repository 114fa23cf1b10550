// What a dish costs from its ingredients' cost prices, and the margin its
// selling price leaves. Known only when every ingredient has a cost price.
//
//   std::optional<double> cost = ingredientCost({{milk, 0.1}, {sugar, 0.01}});
//   std::optional<double> margin = marginPercent(tea.price, *cost);   // none at price 0
#pragma once

#include "core/database/generated/items_table.h"
#include "features/inventory/data/recipe.h"

#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// Sum of cost price × quantity; none when an ingredient has no cost price.
std::optional<double> ingredientCost(const std::vector<std::pair<Item, double>>& lines);
std::optional<double> recipeCost(const Recipe& recipe);
// (price − cost) / price × 100; none when the price is not above 0.
std::optional<double> marginPercent(double price, double cost);

}  // namespace morvado
