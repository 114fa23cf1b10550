#include "core/database/app_database.h"
#include "core/providers/provider_container.h"
#include "core/services/platform_messenger.h"
#include "core/utils/run_task.h"
#include "features/billing/data/cart_lines.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/table_service.h"
#include "hardware/cups_scheduler.h"
#include "support/raw_printer_listener.h"
#include "running_engine.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// KOTs through the real printer-queue plugin into a CUPS queue of the test's
// own, whose device is a listener of the test.
class KitchenQueuePrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cups.available()) GTEST_SKIP() << cups.unavailableReason().toStdString();
    ASSERT_TRUE(cups.startFailure().isEmpty()) << cups.startFailure().toStdString();
    ASSERT_EQ(cups.addRawQueue("Kitchen", QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())), QString());
    auto overrides = folder.overrides();
    overrides.push_back(platformMessengerProvider.overrideWithValue(engine.messenger()));
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    runTaskToCompletion(container->read(preferencesProvider)->setString("print_mode", "raw"));
    runTaskToCompletion(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::system));
    runTaskToCompletion(container->notifier(kitchenPrinterQueueProvider)->set(QStringLiteral("Kitchen")));
  }

  std::int64_t printKot() {
    return runTaskToCompletion(container->read(tableServiceProvider)
                                   ->printKot({{.item = customCartItem(-1, QStringLiteral("Masala Dosa"), 120),
                                                .quantity = 2}},
                                              OrderType::dineIn, std::nullopt,
                                              {.tableId = QStringLiteral("t1"), .tableLabel = QStringLiteral("Table 1")}));
  }
  std::vector<KotTicket> tickets() {
    auto db = container->read(appDatabaseProvider);
    return runTaskToCompletion(db->select(db->kotTickets()).get());
  }

  CupsScheduler cups;
  RawPrinterListener printer;
  RunningEngine engine;
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
};

// The kitchen printer is off: its queue stops and would hold the KOT until it
// is back. The send fails and the job is taken back, so when the waiter sends
// again once the printer is back, the kitchen gets one ticket, not two.
TEST_F(KitchenQueuePrintingTest, AKotTheStoppedQueueHeldIsTakenBackSoTheRetryPrintsOnce) {
  ASSERT_EQ(cups.stopQueue("Kitchen"), QString());
  try {
    printKot();
    FAIL() << "a KOT still in the queue was counted as sent";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(),
                 "The printer \u201CKitchen\u201D did not print it (printer stopped), so it was taken off the queue "
                 "and will not print later.");
  }
  EXPECT_TRUE(tickets().empty());

  ASSERT_EQ(cups.startQueue("Kitchen"), QString());
  EXPECT_EQ(printKot(), 1);
  // Jobs of one queue print in order: a first job still queued would have reached the printer before this one.
  ASSERT_EVENTUALLY(printer.jobs().size() == 1u);
  EXPECT_EQ(printer.connections(), 1) << "the kitchen got the KOT once";
  EXPECT_TRUE(printer.jobs().front().contains("KOT #: 1"));
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
}

// A job CUPS stops reporting while the KOT is followed (here: purged from the
// stopped queue, history and all) may or may not have printed: the KOT is not
// counted as sent, it keeps its number as unconfirmed, and nothing is sent again.
TEST_F(KitchenQueuePrintingTest, AJobWhoseStateCupsDoesNotReportIsNotConfirmed) {
  ASSERT_EQ(cups.stopQueue("Kitchen"), QString());
  std::optional<std::string> outcome;
  spawn([](std::shared_ptr<TableService> tables, std::optional<std::string>* out) -> Task<void> {
    try {
      co_await tables->printKot({{.item = customCartItem(-1, QStringLiteral("Masala Dosa"), 120), .quantity = 2}},
                                OrderType::dineIn, std::nullopt,
                                {.tableId = QStringLiteral("t1"), .tableLabel = QStringLiteral("Table 1")});
      *out = "printed";
    } catch (const KotNotConfirmed& unsure) {
      *out = QStringLiteral("KOT #%1 not confirmed: ").arg(unsure.kotNo()).toStdString() + unsure.what();
    } catch (const std::exception& error) {
      *out = error.what();
    }
  }(container->read(tableServiceProvider), &outcome));
  ASSERT_EVENTUALLY(!cups.pendingJobs("Kitchen").isEmpty());
  ASSERT_EQ(cups.purgeJobs("Kitchen"), QString());

  ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 30000));
  EXPECT_EQ(*outcome,
            "KOT #1 not confirmed: The printer queue \u201CKitchen\u201D did not say what became of the job: it may "
            "have printed, and it is not sent again.");
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("unconfirmed"));
  EXPECT_EQ(printer.connections(), 0);
}

}  // namespace
}  // namespace morvado::testing
