/*
 * Works out how many whole units of a dish its recipe lines allow, and checks that recipe lines
 * are stored, replaced, watched and deleted as a set. The first test uses plain values from
 * lineOf; the others write through the repository on the fixture's database, then read back both
 * with forItem and straight from recipe_ingredients. The direct reads matter because forItem
 * leaves out lines whose item is gone, so it cannot show whether a row stayed in the table. Some
 * rows are added or deleted with plain SQL or inserts to reach states that saving would not
 * produce.
 */
#include "features/inventory/data/recipe_repository.h"

#include "core/database/generated/recipe_ingredients_table.h"
#include "features/inventory/data/stock_ledger.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// The ingredient keeps its default id and name, so two lines of one case can be told apart only by
// stock and quantity.
RecipeLine lineOf(double stock, double quantity, bool unlimited = false) {
  Item ingredient;
  ingredient.stockQty = stock;
  ingredient.unlimitedStock = unlimited;
  return {.ingredient = ingredient, .quantity = quantity};
}

TEST(Recipe, CanMakeCountsWholeUnitsOfTheScarcestTrackedIngredient) {
  // In doubles 0.3 / 0.1 comes to just under 3 and 0.7 / 0.1 to just under 7, so plain rounding
  // down would give 2 and 6; these cases hold the count to 3 and 7. In the case of the scarcer
  // line, 10 / 0.5 allows 20 and 1 / 0.25 allows 4, so the second line decides.
  const struct {
    const char* name;
    std::vector<RecipeLine> lines;
    // Empty means that nothing limits the dish, which differs from 0, where not even one can be
    // made.
    std::optional<std::int64_t> canMake;
    // Index into lines. With stocks of 0 and -2 the count is 0 for both, yet the second line is
    // expected, so lines must be compared before a negative result is raised to 0; otherwise the
    // tie would go to the first.
    std::optional<std::size_t> limiting;
  } cases[] = {
      {"every ingredient untracked", {lineOf(5, 1, true), lineOf(0, 2, true)}, std::nullopt, std::nullopt},
      {"0.3 at 0.1 despite rounding", {lineOf(0.3, 0.1)}, 3, 0},
      {"0.7 at 0.1", {lineOf(0.7, 0.1)}, 7, 0},
      {"the scarcer line decides", {lineOf(10, 0.5), lineOf(1, 0.25), lineOf(100, 1, true)}, 4, 1},
      {"an empty ingredient makes none", {lineOf(10, 1), lineOf(0, 1)}, 0, 1},
      {"a negative stock limits most", {lineOf(0, 1), lineOf(-2, 1)}, 0, 1},
      {"equals: the first line limits", {lineOf(2, 1), lineOf(4, 2)}, 2, 0},
      {"a line of no quantity is not counted", {lineOf(0, 0), lineOf(3, 1)}, 3, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Recipe recipe{.item = Item{}, .lines = test.lines};
    EXPECT_EQ(recipe.canMake(), test.canMake);
    const std::optional<RecipeLine> limiting = recipe.limitingLine();
    // Stops the test on a mismatch, because the block below reads test.limiting as soon as
    // limiting has a value.
    ASSERT_EQ(limiting.has_value(), test.limiting.has_value());
    if (limiting) {
      EXPECT_EQ(limiting->ingredient.stockQty, test.lines[*test.limiting].ingredient.stockQty);
      EXPECT_EQ(limiting->quantity, test.lines[*test.limiting].quantity);
    }
  }
}

class RecipeRepositoryTest : public RegisterDatabaseTest {
 protected:
  RecipeRepository recipes{*db};

  // Reads the table itself, so lines of missing items show up too. Ordering by id puts the line
  // added last at the back.
  std::vector<RecipeIngredient> storedLines() const {
    return await(db->select(db->recipeIngredients()).orderBy({db->recipeIngredients().id.asc()}).get());
  }
  // Keeps the order of the recipe's lines, so comparing the result checks their order as well as
  // their content.
  static std::vector<std::pair<QString, double>> linesOf(const Recipe& recipe) {
    std::vector<std::pair<QString, double>> lines;
    for (const RecipeLine& line : recipe.lines) lines.emplace_back(line.ingredient.name, line.quantity);
    return lines;
  }
  static QStringList dishesOf(const std::vector<Recipe>& all) {
    QStringList names;
    for (const Recipe& recipe : all) names << recipe.item.name;
    return names;
  }
};

TEST_F(RecipeRepositoryTest, SavingReplacesTheDishesLinesAndLeavesOutWhatCannotBeUsed) {
  const std::int64_t tea = addItem({.name = "Tea", .unlimited = true});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 10, .sellUnit = "LTR"});
  const std::int64_t sugar = addItem({.name = "Sugar", .stock = 2, .sellUnit = "KGS"});
  // An item without lines gives no recipe at all, not a recipe with an empty list.
  EXPECT_EQ(await(recipes.forItem(tea)), std::nullopt);

  await(recipes.save(tea, {{milk, 0.1}, {sugar, 0.01}}));
  std::optional<Recipe> recipe = await(recipes.forItem(tea));
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->item.name, QStringLiteral("Tea"));
  EXPECT_EQ(linesOf(*recipe), (std::vector<std::pair<QString, double>>{{"Milk", 0.1}, {"Sugar", 0.01}}));
  EXPECT_EQ(recipe->lines[0].unit().shortLabel, "ltr");
  // The highest id of the first save, kept to tell new rows from rows changed in place.
  const std::int64_t firstIds = storedLines().back().id;

  // The dish as its own ingredient and the quantities 0 and -1 are dropped, which leaves one line
  // of four. Sugar appears twice here without an error, since both its lines are dropped.
  await(recipes.save(tea, {{tea, 1}, {sugar, 0}, {milk, 0.2}, {sugar, -1}}));
  const std::vector<RecipeIngredient> stored = storedLines();
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0].ingredientId, milk);
  EXPECT_EQ(stored[0].quantity, 0.2);
  // Milk was already in the recipe, so a higher id shows that its old row was removed and a new
  // one inserted.
  EXPECT_GT(stored[0].id, firstIds);

  // With no usable line left, the save still removes the old ones, and the dish ends up without a
  // recipe.
  await(recipes.save(tea, {{tea, 1}, {milk, 0}}));
  EXPECT_EQ(await(recipes.forItem(tea)), std::nullopt);
  EXPECT_EQ(countRows(QStringLiteral("recipe_ingredients")), 0);
}

TEST_F(RecipeRepositoryTest, AFailedSaveKeepsTheLinesBefore) {
  const std::int64_t tea = addItem({.name = "Tea", .unlimited = true});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 10, .sellUnit = "LTR"});
  await(recipes.save(tea, {{milk, 0.1}}));

  // One ingredient twice breaks the one-line-per-ingredient rule of the table.
  EXPECT_THROW(await(recipes.save(tea, {{milk, 0.3}, {milk, 0.4}})), std::exception);

  // Saving replaces the lines, so the removal of the old row and the insert of 0.3 must both be
  // undone when the second milk line fails.
  const std::vector<RecipeIngredient> stored = storedLines();
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0].quantity, 0.1);
}

TEST_F(RecipeRepositoryTest, LinesOfItemsThatAreGoneAreLeftOut) {
  const std::int64_t dosa = addItem({.name = "Dosa", .unlimited = true});
  const std::int64_t batter = addItem({.name = "Batter", .stock = 5, .sellUnit = "KGS"});
  const std::int64_t ghee = addItem({.name = "Ghee", .stock = 1, .sellUnit = "KGS"});
  await(recipes.save(dosa, {{batter, 0.2}, {ghee, 0.01}}));
  // Written past the repository: no item added here has the id 777, so this line has an ingredient
  // but no dish.
  await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(777, batter, 1)));

  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(ghee));
  std::optional<Recipe> recipe = await(recipes.forItem(dosa));
  ASSERT_TRUE(recipe);
  EXPECT_EQ(linesOf(*recipe), (std::vector<std::pair<QString, double>>{{"Batter", 0.2}}));
  EXPECT_EQ(await(recipes.forItem(777)), std::nullopt);

  // Batter was the last ingredient still present, so the dish now counts as having no recipe.
  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(batter));
  EXPECT_EQ(await(recipes.forItem(dosa)), std::nullopt);
}

TEST_F(RecipeRepositoryTest, WatchAllListsDishesByNameAndFollowsSalesOfIngredients) {
  // Stays empty until the first list arrives, which keeps "nothing heard yet" apart from "no
  // recipes". Declared before the subscription, because the callback writes to it by reference.
  std::optional<std::vector<Recipe>> shown;
  Subscription watching = recipes.watchAll().listen([&shown](const std::vector<Recipe>& all) { shown = all; });
  ASSERT_EVENTUALLY(shown.has_value());
  EXPECT_TRUE(shown->empty());

  const std::int64_t shake = addItem({.name = "banana shake", .unlimited = true});
  const std::int64_t tea = addItem({.name = "Apple Tea", .unlimited = true});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 1, .sellUnit = "LTR"});
  const std::int64_t banana = addItem({.name = "Banana", .stock = 12});
  await(recipes.save(shake, {{banana, 2}, {milk, 0.25}}));
  await(recipes.save(tea, {{milk, 0.1}}));
  ASSERT_EVENTUALLY(shown->size() == 2U);
  EXPECT_EQ(dishesOf(*shown), (QStringList{"Apple Tea", "banana shake"}));
  // 12 bananas at 2 each allow 6 shakes, but 1 litre of milk at 0.25 allows 4.
  EXPECT_EQ(shown->at(1).canMake(), 4);

  // Three shakes take 6 bananas and 0.75 of milk, leaving enough for 3 and 1. The sale changes
  // item stock and no recipe line, so the watch has to react to items too.
  await(StockLedger::adjustWithRecipe(*db, {.itemId = shake, .delta = -3, .type = StockMovementType::sale}));
  ASSERT_EVENTUALLY(shown->at(1).canMake() == std::optional<std::int64_t>(1));
  EXPECT_EQ(shown->at(1).limitingLine()->ingredient.name, QStringLiteral("Milk"));
}

TEST_F(RecipeRepositoryTest, DeletingARecipeOrAnItemLeavesNoLineBehind) {
  const std::int64_t cake = addItem({.name = "Cake", .stock = 3});
  const std::int64_t flour = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  const std::int64_t trifle = addItem({.name = "Trifle", .unlimited = true});
  await(recipes.save(cake, {{flour, 0.5}}));
  // Makes the cake both a dish with its own lines and an ingredient of another dish, the two roles
  // the deletions below treat differently.
  await(recipes.save(trifle, {{cake, 0.25}, {flour, 0.1}}));

  // The cake's own recipe goes; its place in the trifle stays.
  await(recipes.deleteRecipe(cake));
  EXPECT_EQ(await(recipes.forItem(cake)), std::nullopt);
  ASSERT_TRUE(await(recipes.forItem(trifle)));
  EXPECT_EQ(await(recipes.forItem(trifle))->lines.size(), 2U);

  await(recipes.save(cake, {{flour, 0.5}}));
  // Unlike deleteRecipe, this clears the cake in both roles, so its line in the trifle goes as
  // well.
  await(recipes.deleteLinesOfItem(cake));
  exec(QStringLiteral("DELETE FROM items WHERE id = %1").arg(cake));
  // The WHERE clause travels inside the table name, and arg fills both %1 places with the same id.
  EXPECT_EQ(countRows(QStringLiteral("recipe_ingredients WHERE item_id = %1 OR ingredient_id = %1").arg(cake)), 0);
  EXPECT_EQ(linesOf(*await(recipes.forItem(trifle))), (std::vector<std::pair<QString, double>>{{"Flour", 0.1}}));
}

}  // namespace
}  // namespace morvado::testing
