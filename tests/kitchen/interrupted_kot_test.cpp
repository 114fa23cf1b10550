// A KOT whose send a crash cut (the register killed with SIGKILL while the
// kitchen printer was still taking it) keeps its number, and the next start
// of the register tells the cashier "KOT #1 may not have printed", with
// "Retry" and "Mark as sent". A table's ticket keeps the table's sent record
// with it: the kitchen is not sent those lines again unless a person asks.
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/table_service.h"
#include "frame/register_fixture.h"
#include "support/await_task.h"
#include "support/raw_printer_listener.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <iostream>

namespace morvado::testing {
namespace {

constexpr char kInterruptedFolderVariable[] = "MORVADO_INTERRUPTED_KOT_FOLDER";

std::vector<KotTicket> storedTickets(ProviderContainer& container) {
  auto db = container.read(appDatabaseProvider);
  return await(db->select(db->kotTickets()).get());
}

// More than a printer slow to read takes at once.
std::vector<CartItem> longOrder() {
  std::vector<CartItem> order;
  for (int dish = 1; dish <= 600; ++dish) {
    order.push_back({.item = customCartItem(-dish, QStringLiteral("Dish number %1 of the long order").arg(dish), 10),
                     .quantity = 1});
  }
  return order;
}

// The register that sends, on the test's folder, with its kitchen printer slow to read.
struct SendingRegister {
  SendingRegister() : container({appPathsProvider.overrideWithValue(AppPaths::under(
                                    qEnvironmentVariable(kInterruptedFolderVariable)))}) {
    await(container.read(preferencesProvider)->load());
    await(container.notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(slow.port())));
  }
  // Waits to be killed once the ticket is stored and its bytes wait at the printer.
  void waitToBeKilled() {
    ASSERT_EVENTUALLY(!storedTickets(container).empty() && slow.connections() == 0);
    std::cout << "printing" << std::endl;
    for (;;) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  ProviderContainer container;
  RawPrinterListener slow{PrinterBehaviour{.reading = PrinterReading::whenTold}};
};

// Runs the child test `name` until it says it is printing, then kills it; what it said.
QByteArray killWhilePrinting(const RegisterFixture& app, const char* name) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kInterruptedFolderVariable, app.folder.path());
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InterruptedKot.") + name});
  if (!child.waitForStarted()) return {};
  QByteArray output;
  while (!output.contains("printing") && child.waitForReadyRead(60'000)) output += child.readAllStandardOutput();
  child.kill();
  child.waitForFinished();
  return output;
}

QString shownMessage() {
  return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                     : QString();
}

QToolButton* shownBarButton(const QString& label) {
  if (!scaffoldMessengerKey() || !scaffoldMessengerKey()->current()) return nullptr;
  for (QToolButton* button : scaffoldMessengerKey()->current()->findChildren<QToolButton*>()) {
    if (button->text() == label) return button;
  }
  return nullptr;
}

// Sends a KOT to a printer slow to read and waits to be killed while it is sent; run by the next test.
TEST(InterruptedKot, ChildSendsAKotUntilKilled) {
  if (qEnvironmentVariable(kInterruptedFolderVariable).isEmpty()) {
    GTEST_SKIP() << "runs only as the child of AKotCutByACrashIsShownAtTheNextStart";
  }
  SendingRegister register_;
  spawn(register_.container.read(tableServiceProvider)
            ->printKot(longOrder(), OrderType::dineIn, std::nullopt,
                       {.tableId = QStringLiteral("t1"), .tableLabel = QStringLiteral("Table 1")}));
  register_.waitToBeKilled();
}

// Sends Table 1's order to the kitchen and waits to be killed while its KOT is sent.
TEST(InterruptedKot, ChildSendsATablesOrderUntilKilled) {
  if (qEnvironmentVariable(kInterruptedFolderVariable).isEmpty()) {
    GTEST_SKIP() << "runs only as the child of ATablesKotCutByACrashKeepsItsSentRecordTillMarkedSent";
  }
  SendingRegister register_;
  ASSERT_EVENTUALLY_EQ(register_.container.read(diningTablesProvider).size(), 6u);
  await(register_.container.read(heldBillsRepositoryProvider)
            ->saveTableSession(QStringLiteral("t1"), QStringLiteral("Table 1"), longOrder(), Money(), std::nullopt,
                               OrderType::dineIn));
  spawn(register_.container.read(tableServiceProvider)->sendKot(QStringLiteral("t1"), std::nullopt));
  register_.waitToBeKilled();
}

TEST(InterruptedKot, AKotCutByACrashIsShownAtTheNextStartAndRetryPrintsItOnce) {
  RegisterFixture app;
  app.storePreferences(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                           "print_mode": "raw", "kot_enabled": true, "kitchen_printer_mode": "network"})");
  const QByteArray output = killWhilePrinting(app, "ChildSendsAKotUntilKilled");
  ASSERT_TRUE(output.contains("printing")) << output.toStdString();

  RawPrinterListener kitchen({.answersStatus = true});
  std::unique_ptr<AppRoot> root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
  await(root->container().notifier(kitchenPrinterAddressProvider)->set(
      QStringLiteral("127.0.0.1:%1").arg(kitchen.port())));
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 may not have printed (Table 1)"));
  EXPECT_EQ(scaffoldMessengerKey()->current()->actionLabels(), (QStringList{"Retry", "Mark as sent"}));
  std::vector<KotTicket> tickets = storedTickets(root->container());
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].status, QStringLiteral("unconfirmed"));

  QToolButton* retry = shownBarButton(QStringLiteral("Retry"));
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 printed"));
  ASSERT_EQ(kitchen.jobs().size(), 1u);
  EXPECT_TRUE(kitchen.jobs()[0].contains("KOT #: 1"));
  EXPECT_TRUE(kitchen.jobs()[0].contains("Dish number 600 of the long order"));
  tickets = storedTickets(root->container());
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].status, QStringLiteral("open"));
}

// The crash came while a table's changes went to the kitchen: the table's sent
// record moved with the ticket, so the order counts as sent. "Mark as sent"
// settles the ticket, and the next KOT of the table finds nothing new.
TEST(InterruptedKot, ATablesKotCutByACrashKeepsItsSentRecordTillMarkedSent) {
  RegisterFixture app;
  app.storePreferences(R"({"business_type_v1": "restaurant", "onboarding_welcome_tour_completed": true,
                           "print_mode": "raw", "kot_enabled": true, "table_management_enabled": true,
                           "kitchen_printer_mode": "network"})");
  const QByteArray output = killWhilePrinting(app, "ChildSendsATablesOrderUntilKilled");
  ASSERT_TRUE(output.contains("printing")) << output.toStdString();

  RawPrinterListener kitchen({.answersStatus = true});
  std::unique_ptr<AppRoot> root = app.start();
  ProviderContainer& container = root->container();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
  await(container.notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(kitchen.port())));
  ASSERT_EVENTUALLY(shownBarButton(QStringLiteral("Mark as sent")) != nullptr);
  EXPECT_EQ(shownMessage(), QStringLiteral("KOT #1 may not have printed (Table 1)"));
  const std::optional<HeldBill> session =
      await(container.read(heldBillsRepositoryProvider)->sessionForTable(QStringLiteral("t1")));
  ASSERT_TRUE(session && session->lastKotItemsJson);
  const std::vector<CartItem> sent = HeldCartCodec::decode(*session->lastKotItemsJson);
  ASSERT_EQ(sent.size(), 600u) << "the whole order counts as sent";
  EXPECT_EQ(sent.back().item.name, QStringLiteral("Dish number 600 of the long order"));

  QTest::mouseClick(shownBarButton(QStringLiteral("Mark as sent")), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #1 marked as sent"));
  const std::vector<KotTicket> tickets = storedTickets(container);
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].status, QStringLiteral("open"));
  EXPECT_EQ(tickets[0].tableId, QStringLiteral("t1"));
  EXPECT_EQ(await(container.read(tableServiceProvider)->sendKot(QStringLiteral("t1"), std::nullopt)), std::nullopt);
  EXPECT_EQ(kitchen.connections(), 0) << "nothing is sent again";
}

}  // namespace
}  // namespace morvado::testing
