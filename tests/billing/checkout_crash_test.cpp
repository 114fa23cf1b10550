// The checkout killed at random moments: every bill in the file stays whole
// with its lines and stock movements, or is absent with all of them, and no
// number is ever given twice or skipped.
#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "support/await_task.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <iostream>
#include <memory>
#include <set>

namespace morvado::testing {
namespace {

// The parent passes its folder to the child through this variable. In an ordinary run it is unset,
// and the child test then skips instead of entering its endless loop.
constexpr char kFolderVariable[] = "MORVADO_CHECKOUT_CRASH_FOLDER";
// The opening stock of every item, large enough for the loop: at 2 teas a bill it lasts for 50,000
// bills.
constexpr double kTeaStock = 100000;
constexpr int kKills = 20;

// The query must name its column c and yield at least one row, because front() is taken unchecked.
// COUNT and MAX without GROUP BY give a row even on an empty table.
std::int64_t readCount(AppDatabase& db, const QString& sql) {
  const std::vector<QueryRow> rows = await(db.customSelect(sql).get());
  return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

struct Catalogue {
  std::int64_t tea;
  std::int64_t milk;
  std::int64_t rice;
};

// The child finds these items again by ascending id, so the order of the inserts matters: tea
// first, rice third. The recipe takes 0.25 milk per tea, so a line of 2 teas uses 0.5 milk.
Catalogue seedCatalogue(AppDatabase& db) {
  const std::int64_t category = await(db.insert(db.categories(), CategoriesCompanion::insert("General")));
  const std::int64_t tea = await(db.insert(db.items(), ItemsCompanion::insert("Tea", category, 20, {.stockQty = kTeaStock})));
  const std::int64_t milk = await(db.insert(db.items(), ItemsCompanion::insert("Milk", category, 60, {.stockQty = kTeaStock})));
  const std::int64_t rice = await(db.insert(db.items(), ItemsCompanion::insert("Rice", category, 80, {.stockQty = kTeaStock})));
  await(db.insert(db.recipeIngredients(), RecipeIngredientsCompanion::insert(tea, milk, 0.25)));
  return {tea, milk, rice};
}

// Checks out bills without pause until killed; run by the next test in a child process.
TEST(CheckoutCrash, ChildChecksOutUntilKilled) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of AKilledCheckoutLeavesWholeBillsOrNone";
  ProviderContainer container({appPathsProvider.overrideWithValue(AppPaths::under(folder))});
  auto db = container.read(appDatabaseProvider);
  const std::vector<Item> items = await(db->select(db->items()).orderBy({db->items().id.asc()}).get());
  const Item& tea = items.at(0);
  // A copy, so that the line can carry its own name while keeping the id of the rice whose stock
  // it takes.
  Item pack = items.at(2);
  pack.name = QStringLiteral("Rice (0.5 kg)");
  // The typed Packing line has no catalogue item, so it adds a bill line but no stock movement.
  // Tea moves itself and its milk, which gives three of each per bill.
  const BillingState cart{.items = {CartItem{.item = tea, .quantity = 2},
                                    CartItem{.item = pack, .quantity = 1, .presetQuantity = 0.5},
                                    CartItem{.item = Item{.name = QStringLiteral("Packing"), .price = 5}, .quantity = 1}}};
  // Invoicing is on so that every bill also draws an invoice number, the second series the parent
  // checks.
  const CheckoutFields fields{.paymentMode = QStringLiteral("Cash"),
                              .gst = {.invoicingEnabled = true, .savedShopState = QStringLiteral("33")}};
  auto writer = container.read(checkoutBillWriterProvider);
  // Printed only once the database is open and the catalogue read, so the parent's delay falls
  // into the writing. endl flushes; text left in the buffer would never reach the waiting parent.
  std::cout << "ready" << std::endl;
  for (;;) await(writer->writeBill(cart, fields));
}

TEST(CheckoutCrash, AKilledCheckoutLeavesWholeBillsOrNone) {
  TempAppFolder folder;
  Catalogue catalogue{};
  {
    // Closed again before the first child starts, so that parent and child never hold the file at
    // the same time.
    AppDatabase db(openConnection(folder.paths()));
    catalogue = seedCatalogue(db);
    await(db.close());
  }
  // Carried from kill to kill, since a later crash must not lose bills that an earlier round
  // already found stored.
  std::int64_t billsBefore = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(::testing::Message() << "kill " << kill);
    QProcess child;
    // Starts from the parent's own environment, because a set process environment replaces the
    // inherited one entirely.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, folder.path());
    child.setProcessEnvironment(environment);
    // The test binary starts itself, with a filter that leaves only the child test to run.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CheckoutCrash.ChildChecksOutUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("ready") && child.waitForReadyRead(60'000)) output += child.readAllStandardOutput();
    // The loop above also ends when the child exits or stays silent for a minute, so the word has
    // to be checked again.
    ASSERT_TRUE(output.contains("ready")) << "the child never opened the database: " << output.toStdString();
    // The upper bound is exclusive: 50 to 299 ms, so the kill lands at a different point of a
    // checkout each time.
    QThread::msleep(QRandomGenerator::global()->bounded(50, 300));
    child.kill();  // SIGKILL
    // The child must be gone before its file is opened below.
    child.waitForFinished();

    AppDatabase db(openConnection(folder.paths()));
    // SQLite answers with the single row ok for a sound file and with a list of problems
    // otherwise, so the first row decides.
    const std::vector<QueryRow> check = await(db.customSelect(QStringLiteral("PRAGMA integrity_check")).get());
    ASSERT_EQ(check.front().read<QString>(QStringLiteral("integrity_check")), QStringLiteral("ok"));

    const std::int64_t bills = readCount(db, QStringLiteral("SELECT COUNT(*) AS c FROM bills"));
    // Equal is allowed, as a child may be killed before it finishes a single bill.
    EXPECT_GE(bills, billsBefore);
    billsBefore = bills;
    // Three lines and three movements (tea, its milk, rice) per bill, none without one.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COUNT(*) AS c FROM bills b WHERE "
                                           "(SELECT COUNT(*) FROM bill_items i WHERE i.bill_id = b.id) <> 3 OR "
                                           "(SELECT COUNT(*) FROM stock_movements m WHERE m.ref_id = b.id) <> 3")),
              0);
    // The count above starts from the bills and cannot see a line whose bill is absent; this one
    // and the next look from the other side.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COUNT(*) AS c FROM bill_items WHERE bill_id NOT IN "
                                           "(SELECT id FROM bills)")),
              0);
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COUNT(*) AS c FROM stock_movements WHERE ref_id NOT IN "
                                           "(SELECT id FROM bills)")),
              0);
    // The stock is what the stored bills took.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT CAST(%1 - stock_qty AS INTEGER) AS c FROM items WHERE id = %2")
                                .arg(kTeaStock)
                                .arg(catalogue.tea)),
              2 * bills);
    // Numbers 1..n, each once.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COUNT(DISTINCT bill_number) AS c FROM bills")), bills);
    // COUNT(DISTINCT) passes over NULL, so this also fails if a bill was stored without an invoice
    // number.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COUNT(DISTINCT invoice_no) AS c FROM bills")), bills);
    // Together with the distinct count this rules out gaps: 7 bills with a highest number of 8
    // would mean one was skipped. COALESCE covers the empty table, where MAX is NULL.
    EXPECT_EQ(readCount(db, QStringLiteral("SELECT COALESCE(MAX(bill_number), 0) AS c FROM bills")), bills);
    await(db.close());
  }
  // With no bills at all, every check in the loop would hold without proving anything.
  EXPECT_GT(billsBefore, 0) << "no child wrote a bill before it was killed";
}

}  // namespace
}  // namespace morvado::testing
