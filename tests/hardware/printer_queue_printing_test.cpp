/*
 * Prints through a real CUPS scheduler and checks two things side by side: what the register
 * reports and what arrives at a TCP listener on 127.0.0.1. The fixture adds the listener as the
 * raw queue "Counter" and builds a provider container around the running engine's messenger. Each
 * fixture test connects the printer service to a queue, prints, and then polls the listener, since
 * the bytes can arrive after the print call has returned. The follow limit bounds how long a print
 * follows its job before it ends in PrintJobWaiting. The last test starts the whole app instead
 * and reads the queue cards of its printer page.
 */
#include "core/providers/provider_container.h"
#include "core/services/platform_messenger.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/cash_drawer.h"
#include "features/hardware/data/printer_queue_client.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "app/app_router.h"
#include "features/hardware/presentation/hardware_routes.h"
#include "features/hardware/presentation/printer_connect_panel.h"
#include "features/hardware/presentation/usb_printer_connect_panel.h"
#include "frame/register_fixture.h"
#include "hardware/cups_scheduler.h"
#include "support/raw_printer_listener.h"
#include "running_engine.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace morvado::testing {
namespace {

// The register's printing, through the real printer-queue plugin, into a CUPS
// queue whose device is a listener of the test.
class PrinterQueuePrintingTest : public ::testing::Test {
 protected:
  // A machine without a scheduler skips the test, while a scheduler that is there but did not
  // start fails it. Either way gtest leaves out the test body, so a test never meets the container
  // while it is still null.
  void SetUp() override {
    if (!cups.available()) GTEST_SKIP() << cups.unavailableReason().toStdString();
    ASSERT_TRUE(cups.startFailure().isEmpty()) << cups.startFailure().toStdString();
    // The listener is a member and already has its port here, which the device address of the
    // queue needs.
    ASSERT_EQ(cups.addRawQueue("Counter", QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())), QString());
    auto overrides = folder.overrides();
    // Printing goes through the engine's messenger to the real plugin; only the clock is replaced
    // by a fake.
    overrides.push_back(platformMessengerProvider.overrideWithValue(engine.messenger()));
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    // In raw mode the service sends the bytes that buildRawReceiptBytes makes, which the
    // byte-for-byte test relies on.
    runTaskToCompletion(container->read(preferencesProvider)->setString("print_mode", "raw"));
    // Tests that expect a job to stay in the queue set a shorter limit over this one before they
    // print.
    container->read(printerServiceProvider)->setJobFollowLimit(kFollowFor);
  }

  // Runs the service's print inside the notifier's trackPrintJob, so the outcome also shows in the
  // status as printActivity. An exception of the print comes out of this call, which the
  // stopped-queue test catches. The service must be connected to a queue first.
  void printReceipt() {
    const RawReceiptJob job = receiptJob();
    runTaskToCompletion(container->notifier(printerStatusProvider)->trackPrintJob(container->read(printerServiceProvider)->printReceipt(
        job.bill, {}, job.format, job.items, job.footerLines, job.profile)));
  }

  // Long enough for a loaded machine's scheduler to finish a job; a job meant to wait waits kWaitFor.
  static constexpr std::chrono::milliseconds kFollowFor{15000};
  // Used where the printer cannot finish the job, so that the whole limit is bound to run out.
  static constexpr std::chrono::milliseconds kWaitFor{2000};

  // The same receipt on each call: a fixed date and one line of 3 at 30, which makes the total of
  // 90. Format and footer lines come from the same profile, so the service, which gets them one by
  // one, and buildRawReceiptBytes, which gets the whole job, work from equal data.
  RawReceiptJob receiptJob() const {
    ShopProfile profile;
    profile.shopName = QStringLiteral("Chai Point");
    RawReceiptJob job{.bill = Bill{.id = 12, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)),
                                   .totalAmount = 90, .paymentMode = "Cash"},
                      .items = {BillItem{.itemName = "Masala Chai", .itemPrice = 30, .quantity = 3, .total = 90}},
                      .profile = profile,
                      .currencySymbol = "$",
                      .format = ReceiptFormatSettings::fromProfile(profile),
                      .footerLines = resolveReceiptFooterLines(profile)};
    return job;
  }

  // Members are destroyed from the last to the first: the container goes while the engine whose
  // messenger it was given still exists, and the scheduler outlives the listener behind its queue.
  CupsScheduler cups;
  RawPrinterListener printer;
  RunningEngine engine;
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Built in SetUp once the queue exists; stays null when SetUp skips or fails.
  std::unique_ptr<ProviderContainer> container;
};

// The expected bytes are built from the very job that was printed, so a difference means that
// something between the service and the device altered them.
TEST_F(PrinterQueuePrintingTest, AReceiptReachesThePrinterBehindTheQueueByteForByte) {
  auto service = container->read(printerServiceProvider);
  EXPECT_EQ(runTaskToCompletion(service->getUsbPrinters()), QStringList{"Counter"});
  ASSERT_TRUE(runTaskToCompletion(service->connectUsbPrinter("Counter")));
  const RawReceiptJob job = receiptJob();
  runTaskToCompletion(service->printReceipt(job.bill, {}, job.format, job.items, job.footerLines, job.profile));

  // Both sides are compared as hex, which keeps a mismatch readable although the receipt is full
  // of control bytes.
  const QByteArray expected = runTaskToCompletion(buildRawReceiptBytes(job));
  ASSERT_EVENTUALLY(printer.jobs().size() == 1u);
  EXPECT_EQ(printer.jobs().front().toHex(), expected.toHex());
  // ESC d 5 feeds five lines and GS V 66 0 feeds and cuts: 3 + 4 = 7 bytes. The length is given
  // because the last byte is zero and would otherwise be lost as the end of a C string.
  EXPECT_TRUE(expected.endsWith(QByteArray("\x1b\x64\x05\x1d\x56\x42\x00", 7))) << "the job ends with the feed and the cut";
}

// The drawer has no connection of its own here: its pulse travels as a job on the receipt
// printer's queue and is tracked like a print.
TEST_F(PrinterQueuePrintingTest, TheDrawerGetsExactlyItsPulseOverTheUsbQueue) {
  auto status = container->notifier(printerStatusProvider);
  ASSERT_TRUE(runTaskToCompletion(container->read(printerServiceProvider)->connectUsbPrinter("Counter")));
  // The service and the status are connected separately: the first decides which queue the jobs go
  // to, the second what the register shows as its printer.
  status->connectUSB("Counter", "Counter");
  runTaskToCompletion(kickCashDrawer(container.get()));

  ASSERT_EVENTUALLY(printer.jobs().size() == 1u);
  // ESC p 0 25 250 pulses the first drawer pin; the times count in units of 2 ms, so 50 ms on and
  // 500 ms off. The length of 5 is needed because the third byte is zero. Comparing the whole job
  // also proves that no feed or cut is added to it.
  EXPECT_EQ(printer.jobs().front(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
  EXPECT_EQ(status->state().printActivity, QString("Print complete"));
}

// Two prints in a row show the effect of a refusal: the first fails at the scheduler and makes the
// service forget its queue, so the second fails for want of a printer.
TEST_F(PrinterQueuePrintingTest, AQueueThatRefusesJobsFailsThePrintAndDropsTheQueue) {
  ASSERT_EQ(cups.rejectJobs("Counter"), QString());
  auto service = container->read(printerServiceProvider);
  ASSERT_TRUE(runTaskToCompletion(service->connectUsbPrinter("Counter")));
  const RawReceiptJob job = receiptJob();
  // Written as try and catch because the message matters too; FAIL() is reached only if the print
  // returns normally.
  try {
    runTaskToCompletion(service->printReceipt(job.bill, {}, job.format, job.items, job.footerLines, job.profile));
    FAIL() << "a refused job was reported as printed";
  } catch (const std::exception& error) {
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(std::string(error.what()).rfind("The print job cannot be made", 0), 0u) << error.what();
  }
  // A refused job clears the queue name, unlike a waiting one, which keeps it.
  EXPECT_EQ(service->queueName(), std::nullopt);
  try {
    runTaskToCompletion(service->printReceipt(job.bill, {}, job.format, job.items, job.footerLines, job.profile));
    FAIL() << "printed without a queue";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "No printer connected");
  }
  // Neither attempt got as far as the device.
  EXPECT_EQ(printer.connections(), 0);
}

// The activity is read without polling because tracking has ended when printReceipt returns. The
// text is still there since the fake clock, which would let it expire, is not moved.
TEST_F(PrinterQueuePrintingTest, AReceiptIsPrintedOnlyOnceThePrinterTookIt) {
  auto status = container->notifier(printerStatusProvider);
  ASSERT_TRUE(runTaskToCompletion(container->read(printerServiceProvider)->connectUsbPrinter("Counter")));
  status->connectUSB("Counter", "Counter");
  printReceipt();
  EXPECT_EQ(status->state().printActivity, QString("Print complete"));
  ASSERT_EVENTUALLY(printer.jobs().size() == 1u);
}

// A printer that is off: its queue stops and holds the job. The cashier is
// told it waits, never that it printed, and it prints once when the printer is back.
TEST_F(PrinterQueuePrintingTest, AJobOnAStoppedQueueWaitsAndPrintsOnceWhenItIsBack) {
  // Stopped before the service connects, so the receipt is held from the moment it is queued.
  ASSERT_EQ(cups.stopQueue("Counter"), QString());
  container->read(printerServiceProvider)->setJobFollowLimit(kWaitFor);
  auto status = container->notifier(printerStatusProvider);
  ASSERT_TRUE(runTaskToCompletion(container->read(printerServiceProvider)->connectUsbPrinter("Counter")));
  status->connectUSB("Counter", "Counter");
  // The status learns of the stopped queue by itself, before any job is sent; waiting here keeps
  // that apart from what the print reports later.
  ASSERT_EVENTUALLY_EQ(status->state().queueProblem, std::optional<QString>("Printer stopped"));
  // Only PrintJobWaiting is caught: any other exception leaves the test body and fails the test.
  try {
    printReceipt();
    FAIL() << "a job still in the queue was reported printed";
  } catch (const PrintJobWaiting& waiting) {
    EXPECT_NE(std::string(waiting.what()).find("Waiting for the printer \u201CCounter\u201D (printer stopped)"),
              std::string::npos)
        << waiting.what();
  }
  EXPECT_EQ(status->state().printActivity, QString("Waiting for the printer"));
  // Waiting is not a failure, so the queue stays connected and the next receipt could still be
  // sent to it.
  EXPECT_EQ(container->read(printerServiceProvider)->queueName(), std::optional<QString>("Counter"));
  // Zero connections before the restart means that the single one counted below comes from the
  // held job.
  EXPECT_EQ(printer.connections(), 0);
  ASSERT_EQ(cups.startQueue("Counter"), QString());
  ASSERT_EVENTUALLY(printer.jobs().size() == 1u);
  // A receipt sent again by the register would show up as a second connection.
  EXPECT_EQ(printer.connections(), 1) << "sent once";
}

// Here the queue runs and the printer accepts the connection, but its bytes are never taken. The
// print must end as waiting and not as done.
TEST_F(PrinterQueuePrintingTest, APrinterThatNeverReadsIsNeverReportedPrinted) {
  RawPrinterListener stalled({.reading = PrinterReading::never});
  ASSERT_EQ(cups.addRawQueue("Stalled", QStringLiteral("socket://127.0.0.1:%1").arg(stalled.port())), QString());
  auto service = container->read(printerServiceProvider);
  service->setJobFollowLimit(kWaitFor);
  ASSERT_TRUE(runTaskToCompletion(service->connectUsbPrinter("Stalled")));
  const RawReceiptJob job = receiptJob();
  EXPECT_THROW(runTaskToCompletion(service->printReceipt(job.bill, {}, job.format, job.items, job.footerLines,
                                                         job.profile)),
               PrintJobWaiting);
  // The one connection shows that the scheduler did pass the job to the device, so it is the
  // printer that holds it up and not the queue.
  EXPECT_EQ(stalled.connections(), 1);
}

// The printer page lists each queue that cannot print with its state and the
// system's reasons (stopped, not accepting jobs, its printer off line), not as
// "Available" like a working one, and on this system names the queues as the
// system's printers, without the Windows driver card.
TEST(PrinterSettingsQueues, EachQueueThatCannotPrintShowsItsStateInThePrinterSettingsOfTheRegister) {
  CupsScheduler cups;
  if (!cups.available()) GTEST_SKIP() << cups.unavailableReason().toStdString();
  ASSERT_TRUE(cups.startFailure().isEmpty()) << cups.startFailure().toStdString();
  RawPrinterListener counter;
  RawPrinterListener kitchen;
  RawPrinterListener bar;
  // One queue for each state on the page: Counter works, Kitchen is stopped, Bar refuses jobs and
  // Patio is off line.
  ASSERT_EQ(cups.addRawQueue("Counter", QStringLiteral("socket://127.0.0.1:%1").arg(counter.port())), QString());
  ASSERT_EQ(cups.addRawQueue("Kitchen", QStringLiteral("socket://127.0.0.1:%1").arg(kitchen.port())), QString());
  ASSERT_EQ(cups.addRawQueue("Bar", QStringLiteral("socket://127.0.0.1:%1").arg(bar.port())), QString());
  ASSERT_EQ(cups.addOfflineQueue("Patio"), QString());
  ASSERT_EQ(cups.stopQueue("Kitchen"), QString());
  ASSERT_EQ(cups.rejectJobs("Bar"), QString());
  RunningEngine engine;
  RegisterFixture app;
  // Stored before the start, because the bootstrap has to find them to go straight to the register
  // screen awaited below.
  app.storePreferences(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
  std::unique_ptr<AppRoot> root =
      app.start({1366, 768}, {platformMessengerProvider.overrideWithValue(engine.messenger())});
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
  // A job for the printer that is off line: the system hands it over and the printer says it is off line.
  std::shared_ptr<PrinterQueueClient> queues = root->container().read(printerQueueClientProvider);
  // Goes through the queue client directly, without connecting the printer service to Patio.
  runTaskToCompletion(queues->sendRaw(QStringLiteral("Patio"), QByteArray("KOT"), QStringLiteral("KOT")));
  // Asks for the states afresh on each call. A queue that is not listed gives an empty list, so
  // the wait below carries on instead of failing.
  const auto patioReasons = [&queues] {
    for (const PrinterQueueInfo& queue : runTaskToCompletion(queues->queueStates())) {
      if (queue.name == QStringLiteral("Patio")) return queue.reasons;
    }
    return QStringList();
  };
  // The scheduler takes its time to report the reason, hence the limit of a minute. The page is
  // opened only afterwards, so that Patio's card can be compared with an exact text.
  ASSERT_TRUE(waitUntil([&] { return patioReasons().contains(QStringLiteral("offline-report")); }, 60000))
      << patioReasons().join(", ").toStdString();
  root->container().read(goRouterProvider)->push(printerSettingsLocation());

  // Neither panel has a meta-object of its own: found among the widgets by their class.
  const auto shown = [&root]<class W>(W*) -> W* {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
      if (auto* found = dynamic_cast<W*>(widget); found != nullptr && found->isVisible()) return found;
    }
    return nullptr;
  };
  UsbPrinterConnectPanel* panel = nullptr;
  // The null pointer only tells the lambda which class to look for and is never followed. The
  // assignment inside the condition keeps the panel for the checks after it.
  ASSERT_EVENTUALLY((panel = shown(static_cast<UsbPrinterConnectPanel*>(nullptr))) != nullptr);
  // The order is checked too: the queues were added as Counter, Kitchen, Bar, Patio, and the cards
  // stand by name.
  ASSERT_EVENTUALLY_EQ(panel->queueCardTexts(),
                       (QStringList{"Bar · Printer not accepting jobs", "Counter · Available",
                                    "Kitchen · Printer stopped (paused)",
                                    "Patio · Printer not reachable (offline-report)"}));
  // findChild also finds hidden widgets, so the card must not exist at all, not merely be out of
  // sight.
  EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("driverCard")), nullptr);
  auto* tabs = shown(static_cast<PrinterConnectPanel*>(nullptr));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("System printers"));
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    // Only what the cashier can see counts; hidden labels elsewhere in the window may use these
    // words.
    if (!label->isVisible()) continue;
    EXPECT_FALSE(label->text().contains(QStringLiteral("UAC"))) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(QStringLiteral("USB"))) << label->text().toStdString();
  }
}

}  // namespace
}  // namespace morvado::testing
