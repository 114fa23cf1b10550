/*
 * Seeds a database with a fixed set of rows through the app's own tables, stock ledger and recipe
 * repository, then gives a screen time to show them. Categories come first, then items, then
 * movements and the recipe, because each step uses ids returned by an earlier one. The wait that
 * follows alternates between the caller's condition and a small query on the same database, and
 * gives up with an exception after a bounded number of tries.
 */
#include "features/inventory/presentation/stock_shot_catalogue.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "features/inventory/data/recipe_repository.h"
#include "features/inventory/data/stock_ledger.h"

#include <stdexcept>

namespace morvado {

namespace {

// Bounds the wait, so a condition that stays false ends in an error instead of an endless loop.
constexpr int kMostRoundTrips = 200;

struct SampleItem {
  const char* name;
  const char* code;
  double price;
  double stock;
  const char* unit;
  double cost;
  bool unlimited;
};

// The database handle and the sample are taken by value, so the coroutine holds its own copies
// while suspended. The sample's text pointers are not copied deeply; here they point at string
// literals, which live as long as the program.
Task<std::int64_t> addItem(std::shared_ptr<AppDatabase> db, std::int64_t categoryId, SampleItem sample) {
  Task<std::int64_t> inserting =
      db->insert(db->items(), ItemsCompanion::insert(QString::fromUtf8(sample.name), categoryId, sample.price,
                                                     {.code = QString::fromUtf8(sample.code),
                                                      .stockQty = sample.stock,
                                                      .unlimitedStock = sample.unlimited,
                                                      .sellUnit = QString::fromUtf8(sample.unit),
                                                      .costPrice = sample.cost}));
  co_return co_await std::move(inserting);
}

}  // namespace

// The container is read again for the recipe after many suspensions, so it must outlive the task.
// The steps share no transaction here: a failure part way leaves the earlier rows in place.
Task<std::int64_t> seedStockShotCatalogue(ProviderContainer& container) {
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  const std::int64_t pantry =
      co_await db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Pantry")));
  const std::int64_t drinks =
      co_await db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Drinks")));
  const std::int64_t milk = co_await addItem(db, pantry, {"Milk", "MLK1", 60, 12, "LTR", 48, false});
  const std::int64_t sugar = co_await addItem(db, pantry, {"Sugar", "SGR1", 50, 1.5, "KGS", 42, false});
  const std::int64_t tea = co_await addItem(db, pantry, {"Tea leaves", "TEA1", 400, 0, "KGS", 320, false});
  // This id is dropped because no movement or recipe below refers to the item.
  co_await addItem(db, pantry, {"Biscuits, cream", "BIS1", 20, 36, "NOS", 14, false});
  const std::int64_t chai = co_await addItem(db, drinks, {"Masala chai", "CHAI", 25, 0, "NOS", 0, true});
  co_await StockLedger::adjust(
      *db,
      {.itemId = milk, .delta = 10, .type = StockMovementType::stockIn, .note = QStringLiteral("Morning delivery")});
  co_await StockLedger::adjust(
      *db, {.itemId = sugar, .delta = -0.5, .type = StockMovementType::damage, .note = QStringLiteral("Wet bag")});
  co_await StockLedger::adjust(*db, {.itemId = tea, .delta = -0.25, .type = StockMovementType::sale, .refId = 41});
  // Amounts follow the ingredients' units above: 0.1 LTR of milk, 0.01 KGS (10 g) of sugar and
  // 0.005 KGS (5 g) of tea.
  co_await container.read(recipeRepositoryProvider)->save(chai, {{milk, 0.1}, {sugar, 0.01}, {tea, 0.005}});
  co_return chai;
}

Task<void> untilShown(ProviderContainer& container, std::function<bool()> done) {
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  for (int trip = 0; trip < kMostRoundTrips; ++trip) {
    // Tested before the query, so a condition that already holds costs no round trip.
    if (done()) co_return;
    // The rows are thrown away; the query matters only because awaiting it lets other pending work
    // run.
    co_await db->select(db->categories()).limit(1).get();
  }
  throw std::runtime_error("the stock screen did not show its catalogue");
}

}  // namespace morvado
