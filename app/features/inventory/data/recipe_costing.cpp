/*
 * Adds up ingredient costs and works out margins; a recipe is first flattened into pairs, so both
 * cost functions share one sum.
 */
#include "features/inventory/data/recipe_costing.h"

namespace morvado {

std::optional<double> ingredientCost(const std::vector<std::pair<Item, double>>& lines) {
  double cost = 0;
  for (const auto& [ingredient, quantity] : lines) {
    // One unknown cost price makes the whole sum unknown, not merely too low.
    if (!ingredient.costPrice) return std::nullopt;
    cost += *ingredient.costPrice * quantity;
  }
  return cost;
}

std::optional<double> recipeCost(const Recipe& recipe) {
  std::vector<std::pair<Item, double>> lines;
  for (const RecipeLine& line : recipe.lines) lines.emplace_back(line.ingredient, line.quantity);
  return ingredientCost(lines);
}

std::optional<double> marginPercent(double price, double cost) {
  if (price <= 0) return std::nullopt;
  // Price 20 and cost 15 give 25; a cost above the price gives a negative margin.
  return (price - cost) / price * 100;
}

}  // namespace morvado
