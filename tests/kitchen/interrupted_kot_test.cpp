// A KOT whose send a crash cut (the register killed with SIGKILL while the
// kitchen printer was still taking it) keeps its number, and the next start
// of the register tells the cashier "KOT #1 may not have printed", with
// "Retry" and "Mark as sent".
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/cart_lines.h"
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

// Sends a KOT to a printer slow to read and waits to be killed while it is sent; run by the next test.
TEST(InterruptedKot, ChildSendsAKotUntilKilled) {
  const QString folder = qEnvironmentVariable(kInterruptedFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of AKotCutByACrashIsShownAtTheNextStart";
  ProviderContainer container({appPathsProvider.overrideWithValue(AppPaths::under(folder))});
  await(container.read(preferencesProvider)->load());
  RawPrinterListener slow({.reading = PrinterReading::whenTold});
  await(container.notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(slow.port())));
  std::vector<CartItem> order;
  for (int dish = 1; dish <= 600; ++dish) {
    order.push_back({.item = customCartItem(-dish, QStringLiteral("Dish number %1 of the long order").arg(dish), 10),
                     .quantity = 1});
  }
  spawn(container.read(tableServiceProvider)
            ->printKot(order, OrderType::dineIn, std::nullopt,
                       {.tableId = QStringLiteral("t1"), .tableLabel = QStringLiteral("Table 1")}));
  ASSERT_EVENTUALLY(!storedTickets(container).empty() && slow.connections() == 0);
  std::cout << "printing" << std::endl;
  for (;;) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(InterruptedKot, AKotCutByACrashIsShownAtTheNextStartAndRetryPrintsItOnce) {
  RegisterFixture app;
  app.storePreferences(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                           "print_mode": "raw", "kot_enabled": true, "kitchen_printer_mode": "network"})");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kInterruptedFolderVariable, app.folder.path());
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InterruptedKot.ChildSendsAKotUntilKilled"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  while (!output.contains("printing") && child.waitForReadyRead(60'000)) output += child.readAllStandardOutput();
  child.kill();
  child.waitForFinished();
  ASSERT_TRUE(output.contains("printing")) << output.toStdString();

  RawPrinterListener kitchen({.answersStatus = true});
  std::unique_ptr<AppRoot> root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
  await(root->container().notifier(kitchenPrinterAddressProvider)->set(
      QStringLiteral("127.0.0.1:%1").arg(kitchen.port())));
  const auto shownBar = [] { return scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr; };
  ASSERT_EVENTUALLY(shownBar() && shownBar()->message() == QStringLiteral("KOT #1 may not have printed (Table 1)"));
  EXPECT_EQ(shownBar()->actionLabels(), (QStringList{"Retry", "Mark as sent"}));
  std::vector<KotTicket> tickets = storedTickets(root->container());
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].status, QStringLiteral("unconfirmed"));

  QToolButton* retry = nullptr;
  for (QToolButton* button : shownBar()->findChildren<QToolButton*>()) {
    if (button->text() == QStringLiteral("Retry")) retry = button;
  }
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_EVENTUALLY(shownBar() && shownBar()->message() == QStringLiteral("KOT #1 printed"));
  ASSERT_EQ(kitchen.jobs().size(), 1u);
  EXPECT_TRUE(kitchen.jobs()[0].contains("KOT #: 1"));
  EXPECT_TRUE(kitchen.jobs()[0].contains("Dish number 600 of the long order"));
  tickets = storedTickets(root->container());
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].status, QStringLiteral("open"));
}

}  // namespace
}  // namespace morvado::testing
