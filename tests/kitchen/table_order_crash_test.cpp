// A table rung up on the register and the register killed (SIGKILL) before any
// KOT, save or switch: its order is stored as the cart changes, at most a
// second behind, so the register opens again with every line.
#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <iostream>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Carries the parent's temp folder to the child process. Unset, as in an ordinary run of the
// suite, it makes the child test skip instead of looping forever.
constexpr char kFolderVariable[] = "MORVADO_TABLE_ORDER_CRASH_FOLDER";

// Gives "name quantity" for each line in cart order. A whole quantity prints without decimals, so
// 2 shows as "Masala Dosa 2".
QStringList linesOf(const std::vector<CartItem>& lines) {
  QStringList shown;
  for (const CartItem& line : lines) shown << line.item.name + QStringLiteral(" ") + QString::number(line.quantity);
  return shown;
}

// Rings up Table 2 and waits to be killed; run by the next test in a child process.
TEST(TableOrderCrash, ChildRingsUpATableUntilKilled) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of ATableRungUpAndKilledReopensWithEveryLine";
  auto clock = std::make_shared<FakeClock>();
  ProviderContainer container(
      {appPathsProvider.overrideWithValue(AppPaths::under(folder)), clockProvider.overrideWithValue(clock)});
  await(container.read(preferencesProvider)->load());
  await(container.notifier(tableManagementEnabledProvider)->setEnabled(true));
  // A failed assertion here ends the child without either marker, and the parent then stops
  // reading once the process is gone.
  ASSERT_EVENTUALLY_EQ(container.read(diningTablesProvider).size(), 6u);
  auto db = container.read(appDatabaseProvider);
  // Sorted by id, so index 0 is the dosa and index 1 the coffee, in the order the parent inserted
  // them.
  const std::vector<Item> dishes = await(db->select(db->items()).orderBy({db->items().id.asc()}).get());
  std::shared_ptr<BillingController> cart = container.notifier(billingControllerProvider);
  await(switchBillingTable(container, QStringLiteral("t2")));

  // A cashier's taps within one second: they are stored together, a second after the first.
  cart->addItem(dishes.at(0), 2);
  // Each tap must show in the cart before the clock moves, or the 500 ms steps would not measure
  // from the taps.
  ASSERT_EVENTUALLY_EQ(cart->state().items.size(), 1u);
  clock->advance(500ms);
  cart->addItem(dishes.at(1));
  ASSERT_EVENTUALLY_EQ(cart->state().items.size(), 2u);
  clock->advance(500ms);
  // Reads the stored session and not the cart. The clock now stands 1000 ms after the first tap
  // but only 500 ms after the second, so a delay restarted by each tap would not be over yet.
  const auto stored = [&] {
    const std::optional<HeldBill> session =
        await(container.read(heldBillsRepositoryProvider)->sessionForTable(QStringLiteral("t2")));
    return session && HeldCartCodec::decode(session->itemsJson).size() == 2;
  };
  if (!waitUntil(stored, 20000)) {
    std::cout << "never stored" << std::endl;
    return;
  }
  // The endl flushes: text left in a pipe's buffer would be lost when the process is killed.
  std::cout << "rung up" << std::endl;
  // Never returns, so no destructor of the container or database gets a chance to store anything
  // on the way out.
  for (;;) QThread::msleep(50);
}

TEST(TableOrderCrash, ATableRungUpAndKilledReopensWithEveryLine) {
  TempAppFolder folder;
  {
    // The scope closes this connection before the child opens the same database file.
    AppDatabase db(openConnection(folder.paths()));
    const std::int64_t category = await(db.insert(db.categories(), CategoriesCompanion::insert("Meals")));
    await(db.insert(db.items(), ItemsCompanion::insert("Masala Dosa", category, 120, {.stockQty = 50})));
    await(db.insert(db.items(), ItemsCompanion::insert("Filter Coffee", category, 40, {.stockQty = 50})));
    await(db.close());
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kFolderVariable, folder.path());
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TableOrderCrash.ChildRingsUpATableUntilKilled"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  // Output is gathered because a marker may arrive in pieces. The wait also ends when the child
  // exits or stays silent for 60 seconds.
  while (!output.contains("rung up") && !output.contains("never stored") && child.waitForReadyRead(60'000)) {
    output += child.readAllStandardOutput();
  }
  child.kill();  // SIGKILL: no window closed, nothing flushed
  // The child must be gone before its files are opened again below.
  child.waitForFinished();
  ASSERT_TRUE(output.contains("rung up")) << "the register did not store the table's order: " << output.toStdString();

  ProviderContainer container(folder.overrides());
  await(container.read(preferencesProvider)->load());
  std::shared_ptr<BillingController> cart = container.notifier(billingControllerProvider);
  // No table is chosen here: the selection and both lines have to come back from the disk.
  ASSERT_EVENTUALLY_EQ(linesOf(cart->state().items), (QStringList{"Masala Dosa 2", "Filter Coffee 1"}));
  EXPECT_EQ(container.read(selectedBillingTableIdProvider), QStringLiteral("t2"));
  auto db = container.read(appDatabaseProvider);
  // With no ticket stored, the lines can only have come from the table's saved order.
  EXPECT_TRUE(await(db->select(db->kotTickets()).get()).empty());
}

}  // namespace
}  // namespace morvado::testing
