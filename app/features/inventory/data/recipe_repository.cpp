/*
 * Reads and writes recipes as rows of recipe_ingredients. One joined select fetches each line with
 * its dish and its ingredient; a sink turns the rows into objects, recipesOf groups them, and the
 * list travels inside the statement result until takeRecipes unpacks it. The single read and the
 * watch share that job, while saves and deletes work on the lines directly.
 */
#include "features/inventory/data/recipe_repository.h"

#include "core/database/generated/recipe_ingredients_table.h"
#include "core/database/sqlite_session.h"

#include <QStringList>

#include <algorithm>
#include <any>
#include <map>

namespace morvado {

namespace {

using tables::recipeIngredients;

// These are both the table aliases in the SQL and the prefixes of the result columns. linesSql
// also writes r, d and i out in its text, so the two must change together.
const QString kLine = QStringLiteral("r");
const QString kDish = QStringLiteral("d");
const QString kIngredient = QStringLiteral("i");

// r."id" AS "r.id", ... : every column under its table's prefix.
QString columnsOf(const TableInfo& table, const QString& prefix) {
  QStringList columns;
  for (const ColumnInfo& column : table.columns()) {
    const QString name = QString::fromLatin1(column.name);
    columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(prefix, name);
  }
  return columns.join(QStringLiteral(", "));
}

// Each line with its dish and its ingredient; the inner joins drop lines whose
// dish or ingredient is gone.
QString linesSql(bool oneDish) {
  const TableInfo& items = ItemsTable::tableInfo();
  // The items table is joined twice, so the prefixes keep two sets of equal column names apart.
  // The placeholder is there only with oneDish, which is why recipesJob binds an argument only
  // when it has a dish id. The order by r.id gives each recipe its lines as they were stored.
  return QStringLiteral(
             "SELECT %1, %2, %3 FROM recipe_ingredients AS r JOIN items AS d ON d.id = r.item_id "
             "JOIN items AS i ON i.id = r.ingredient_id%4 ORDER BY r.id")
      .arg(columnsOf(RecipeIngredientsTable::tableInfo(), kLine), columnsOf(items, kDish),
           columnsOf(items, kIngredient), oneDish ? QStringLiteral(" WHERE r.item_id = ?") : QString());
}

struct StoredLine {
  RecipeIngredient line;
  Item dish;
  Item ingredient;
};

// Builds the joined rows on the worker.
class StoredLinesSink : public RowSink {
 public:
  // Looks the column positions up once from the names, so row can read by index; it has to run
  // before the first row.
  void begin(const std::vector<QString>& columnNames) override {
    lineColumns_ = RecipeIngredientsTable::tableInfo().resultIndexes(columnNames, kLine);
    dishColumns_ = ItemsTable::tableInfo().resultIndexes(columnNames, kDish);
    ingredientColumns_ = ItemsTable::tableInfo().resultIndexes(columnNames, kIngredient);
  }
  void row(std::vector<SqlValue>& values) override {
    const TableInfo& items = ItemsTable::tableInfo();
    rows.push_back({RecipeIngredient::fromFields(RecipeIngredientsTable::tableInfo().readFields(values, lineColumns_)),
                    Item::fromFields(items.readFields(values, dishColumns_)),
                    Item::fromFields(items.readFields(values, ingredientColumns_))});
  }

  std::vector<StoredLine> rows;

 private:
  std::vector<int> lineColumns_;
  std::vector<int> dishColumns_;
  std::vector<int> ingredientColumns_;
};

// One recipe per dish, its lines in row order, the dishes by lower-cased name.
std::vector<Recipe> recipesOf(std::vector<StoredLine> rows) {
  std::vector<Recipe> recipes;
  std::map<std::int64_t, std::size_t> recipeOfDish;
  for (StoredLine& row : rows) {
    // The map holds positions, not pointers, because the vector may move its elements as it grows.
    // A dish seen before keeps its first position: lines of dishes 7, 9, 7 give two recipes, and
    // the first gets two lines. Only the first row of a dish gives up its item.
    auto [found, added] = recipeOfDish.try_emplace(row.dish.id, recipes.size());
    if (added) recipes.push_back({.item = std::move(row.dish), .lines = {}});
    recipes[found->second].lines.push_back({.ingredient = std::move(row.ingredient), .quantity = row.line.quantity});
  }
  // The sort is stable, so dishes whose names differ only in letter case stay in the order of
  // their first stored lines.
  std::stable_sort(recipes.begin(), recipes.end(), [](const Recipe& left, const Recipe& right) {
    return left.item.name.toLower() < right.item.name.toLower();
  });
  return recipes;
}

SessionJob recipesJob(std::optional<std::int64_t> dishId) {
  std::vector<SqlValue> arguments;
  if (dishId) arguments.push_back(toSqlValue(*dishId));
  // The job owns its SQL and arguments because it runs after this function has returned and, for a
  // watch, again after each change. Grouping and sorting happen inside it too, so the caller
  // receives finished recipes.
  return [sql = linesSql(dishId.has_value()), arguments = std::move(arguments)](SqliteSession& session) {
    StoredLinesSink sink;
    session.select(sql, arguments, sink);
    StatementResult result;
    result.mapped = recipesOf(std::move(sink.rows));
    return result;
  };
}

// The cast must name exactly the type that recipesJob put into mapped; any other throws
// std::bad_any_cast.
std::vector<Recipe> takeRecipes(StatementResult result) {
  return std::any_cast<std::vector<Recipe>>(std::move(result.mapped));
}

Task<std::optional<Recipe>> recipeOf(DatabaseExecutor db, std::int64_t itemId) {
  Task<StatementResult> reading = db.runSelect(recipesJob(itemId));
  std::vector<Recipe> recipes = takeRecipes(co_await std::move(reading));
  // With one dish asked for, the list holds one recipe at most.
  if (recipes.empty()) co_return std::nullopt;
  co_return std::move(recipes.front());
}

Task<void> saveIn(Transaction tx, std::int64_t itemId, RecipeQuantities quantities) {
  // The old lines go first, so a save with no usable quantity leaves no recipe. The delete and the
  // inserts share the transaction, so a failed insert brings the old lines back.
  Task<int> deleting = tx.deleteWhere(recipeIngredients(), recipeIngredients().itemId.equals(itemId));
  co_await std::move(deleting);
  for (const auto& [ingredientId, quantity] : quantities) {
    // Written as a negated comparison so that NaN is dropped along with zero and negative
    // quantities.
    if (ingredientId == itemId || !(quantity > 0)) continue;
    Task<std::int64_t> inserting =
        tx.insert(recipeIngredients(), RecipeIngredientsCompanion::insert(itemId, ingredientId, quantity));
    co_await std::move(inserting);
  }
}

Task<void> deleteLines(DatabaseExecutor db, Expression which) {
  Task<int> deleting = db.deleteWhere(recipeIngredients(), std::move(which));
  co_await std::move(deleting);
}

}  // namespace

Task<std::optional<Recipe>> RecipeRepository::forItem(std::int64_t itemId) const { return recipeOf(db_, itemId); }

Stream<std::vector<Recipe>> RecipeRepository::watchAll() const {
  // The items table is watched too, because each recipe carries its item rows, stock included.
  return db_.watchSelect(recipesJob(std::nullopt), {recipeIngredients().aliasedName(), ItemsTable::tableInfo().name()},
                         &takeRecipes);
}

Task<void> RecipeRepository::save(std::int64_t itemId, RecipeQuantities quantities) const {
  return db_.transaction([itemId, quantities](Transaction tx) { return saveIn(std::move(tx), itemId, quantities); });
}

Task<void> RecipeRepository::deleteRecipe(std::int64_t itemId) const {
  return deleteLines(db_, recipeIngredients().itemId.equals(itemId));
}

Task<void> RecipeRepository::deleteLinesOfItem(std::int64_t itemId) const {
  return deleteLines(db_, recipeIngredients().itemId.equals(itemId) || recipeIngredients().ingredientId.equals(itemId));
}

const Provider<std::shared_ptr<RecipeRepository>> recipeRepositoryProvider{
    "recipeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RecipeRepository>(*ref.watch(appDatabaseProvider)); }};

const StreamProvider<std::vector<Recipe>> recipesProvider{
    "recipesProvider", [](Ref& ref) { return ref.watch(recipeRepositoryProvider)->watchAll(); }, Disposal::AutoDispose};

}  // namespace morvado
