// A recipe: the stock one unit of a sold item (the dish) uses up, one line per
// ingredient, each in the ingredient's own sell unit. Values read fresh from the
// database; they hold the item rows as they were then.
//
//   Recipe tea{.item = tea, .lines = {{.ingredient = milk, .quantity = 0.1}, {.ingredient = sugar, .quantity = 0.01}}};
//   std::optional<std::int64_t> portions = tea.canMake();   // none when no ingredient is tracked
#pragma once

#include "core/database/generated/items_table.h"
#include "domain/sell_unit.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct RecipeLine {
  Item ingredient;
  // Stock units of the ingredient one unit of the dish uses.
  double quantity = 0;

  SellUnit unit() const { return sellUnitFromStorage(ingredient.sellUnit); }

  bool operator==(const RecipeLine&) const = default;
};

struct Recipe {
  Item item;
  // In the order the lines were stored; never empty.
  std::vector<RecipeLine> lines;

  // How many units the tracked ingredients' stock allows, the smallest over
  // them; none when no ingredient is tracked. An ingredient at 0 or below allows 0.
  std::optional<std::int64_t> canMake() const;
  // The tracked ingredient with the least stock per unit used (the first of
  // equals); none when no ingredient is tracked.
  std::optional<RecipeLine> limitingLine() const;

  bool operator==(const Recipe&) const = default;
};

}  // namespace morvado
