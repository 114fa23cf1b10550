// RecipeRepository: the recipes kept in recipe_ingredients, one row per
// (dish, ingredient). The lines of a dish are rewritten together in one
// transaction, so the stock moved at a sale never sees half an edit. Lines whose
// dish or ingredient is gone are left out of every recipe read.
//
//   std::optional<Recipe> recipe = co_await repository.forItem(dishId);
//   co_await repository.save(dishId, {{milkId, 0.1}, {sugarId, 0.01}});
//
// It takes the executor it runs on, so it joins a caller's transaction. Database
// errors reach the caller; a watch passes them on as stream errors.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/inventory/data/recipe.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// Ingredient id and quantity per unit of the dish, in the order of the lines;
// each ingredient once.
using RecipeQuantities = std::vector<std::pair<std::int64_t, double>>;

class RecipeRepository {
 public:
  explicit RecipeRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // None when the dish has no line that can be read.
  Task<std::optional<Recipe>> forItem(std::int64_t itemId) const;
  // Every recipe by dish name (letter case ignored); again after each change of
  // recipe_ingredients or items, so sales refresh what can be made.
  Stream<std::vector<Recipe>> watchAll() const;
  // Replaces the dish's lines; a quantity of 0 or less and the dish itself as
  // its own ingredient are left out, so nothing left means no recipe.
  Task<void> save(std::int64_t itemId, RecipeQuantities quantities) const;
  // The dish's recipe; its use as an ingredient of other dishes stays.
  Task<void> deleteRecipe(std::int64_t itemId) const;
  // Every line that names the item, as dish or as ingredient: deleting an item
  // takes these first, so no recipe line outlives it.
  Task<void> deleteLinesOfItem(std::int64_t itemId) const;

 private:
  DatabaseExecutor db_;
};

extern const Provider<std::shared_ptr<RecipeRepository>> recipeRepositoryProvider;

extern const StreamProvider<std::vector<Recipe>> recipesProvider;

}  // namespace morvado
