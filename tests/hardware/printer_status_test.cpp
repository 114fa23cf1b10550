/*
 * Checks how the printer status and the printer service keep in step while queues vanish and
 * return, jobs fail and a saved printer is restored. Preferences are written first through a
 * container of their own; start() then builds the container under test over the same folder, with
 * fake queues, Bluetooth and clock. Reading the status brings the notifier to life, and from then
 * on advance() drives its timers. The tests count one probe of the queue for each 4 s step and one
 * attempt to connect for each 5 s step.
 */
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/ble_transport.h"
#include "features/hardware/data/bluetooth_state_providers.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "hardware/fake_ble_transport.h"
#include "hardware/fake_printer_queues.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// The printer status over fake queues and a fake clock: every probe and timer
// runs when the test moves the clock.
class PrinterStatusTest : public ::testing::Test {
 protected:
  // Call it before start(), so that the notifier finds the values when it is created. The tests
  // use type 2 for a USB printer, and the name serves as the id as well, which is why both read
  // "Counter" later.
  void savePrinter(qint64 type, const QString& name) {
    auto preferences = ProviderContainer(folder.overrides()).read(preferencesProvider);
    runTaskToCompletion(preferences->setInt("printer_type", type));
    runTaskToCompletion(preferences->setString("printer_name", name));
    runTaskToCompletion(preferences->setString("printer_id", name));
  }

  // Also to be called before start(). Without this call the preference is unset, and a saved USB
  // printer is then restored.
  void setAutoConnect(bool on) {
    auto preferences = ProviderContainer(folder.overrides()).read(preferencesProvider);
    runTaskToCompletion(preferences->setBool("usb_auto_connect_enabled", on));
  }

  // Has to come before status(), notifier(), serviceQueue() and the tests' own reads, since the
  // container is null until then.
  ProviderContainer& start() {
    auto overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    overrides.push_back(bleTransportProvider.overrideWithValue(std::static_pointer_cast<BleTransport>(ble)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    return *container;
  }

  // Returns a copy of the state at this moment, so tests call it again after each step. A bare
  // call with the result dropped is there to create the notifier and so start its restore and
  // timers.
  PrinterStatus status() const { return container->read(printerStatusProvider); }
  std::shared_ptr<PrinterStatusNotifier> notifier() const { return container->notifier(printerStatusProvider); }
  std::optional<QString> serviceQueue() const { return container->read(printerServiceProvider)->queueName(); }

  // Moves the clock and lets what the timers started finish.
  void advance(std::chrono::milliseconds by) {
    // The clock moves first so that timers fall due. The condition below is never true, so
    // waitUntil spends its full 50 ms and gives the work those timers started real time to finish.
    clock->advance(by);
    QCoreApplication::processEvents();
    waitUntil([] { return false; }, 50);
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>();
  // Given the same clock as the container, so both go by one time.
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::unique_ptr<ProviderContainer> container;
};

// The clock is never moved here, so the restore cannot come from the timer. "Office" stands first
// in the list to show that the saved name decides and not the position.
TEST_F(PrinterStatusTest, ASavedUsbPrinterIsRestoredAtStartWithoutWaitingForTheTimer) {
  savePrinter(2, "Counter");
  queues->names = {"Office", "Counter"};
  start();
  status();
  ASSERT_EVENTUALLY(status().connectedOver(PrinterConnectionType::usb));
  EXPECT_EQ(status().savedPrinterName, QString("Counter"));
  EXPECT_EQ(status().savedId, QString("Counter"));
  EXPECT_EQ(serviceQueue(), QString("Counter"));
}

// The saved queue is present all along, so only the switched-off setting can keep it from being
// connected during the 15 s.
TEST_F(PrinterStatusTest, WithAutoConnectOffASavedUsbPrinterIsNeitherRestoredNorConnectedByTheTimer) {
  savePrinter(2, "Counter");
  setAutoConnect(false);
  queues->names = {"Counter"};
  start();
  status();
  for (int tick = 0; tick < 3; ++tick) advance(5s);
  EXPECT_FALSE(status().connected);
  EXPECT_EQ(serviceQueue(), std::nullopt);
}

// With one probe per 4 s step, the misses in a row run 1, 0, 1, 0, 1, 2, and only the last value
// ends the session. The second zero comes from the list that cannot be read, which counts as the
// queue being there.
TEST_F(PrinterStatusTest, AQueueGoneForTwoProbesInARowEndsTheSessionAndItsReturnReconnects) {
  savePrinter(2, "Counter");
  queues->names = {"Counter"};
  start();
  status();
  ASSERT_EVENTUALLY(status().connectedOver(PrinterConnectionType::usb));

  // One miss, then a probe that finds the queue, then one that cannot read the list: none ends the session.
  queues->names = {};
  advance(4s);
  EXPECT_TRUE(status().connected);
  queues->names = {"Counter"};
  advance(4s);
  queues->names = {};
  advance(4s);
  EXPECT_TRUE(status().connected) << "a probe that found the queue reset the count";
  queues->listFails = true;
  advance(4s);
  // The names are still empty, so from here on the probes miss: the next is the first miss and the
  // one after it the second.
  queues->listFails = false;
  advance(4s);
  EXPECT_TRUE(status().connected) << "an unreadable list counts as present";

  advance(4s);
  EXPECT_FALSE(status().connected) << "the second miss in a row";
  EXPECT_EQ(status().connectionType, PrinterConnectionType::none);
  EXPECT_EQ(serviceQueue(), std::nullopt);

  // With the session ended, the 5 s attempts to connect take over. The first finds nothing, the
  // second finds the queue and sets both the status and the service.
  advance(5s);
  EXPECT_FALSE(status().connected) << "still unplugged";
  queues->names = {"Counter"};
  advance(5s);
  ASSERT_EVENTUALLY(status().connectedOver(PrinterConnectionType::usb));
  EXPECT_EQ(serviceQueue(), QString("Counter"));
}

TEST_F(PrinterStatusTest, AFailedJobForgetsTheQueueAndTheNextProbeRestoresIt) {
  queues->names = {"Counter"};
  start();
  auto service = container->read(printerServiceProvider);
  ASSERT_TRUE(runTaskToCompletion(service->connectUsbPrinter("Counter")));
  notifier()->connectUSB("Counter", "Counter");
  // Stays on to the end of the test: getting the queue back takes only its name in the list, not a
  // job that succeeds.
  queues->sendFails = true;
  EXPECT_THROW(runTaskToCompletion(service->printRawBytes("\x1b\x70")), std::runtime_error);
  EXPECT_EQ(serviceQueue(), std::nullopt);
  EXPECT_TRUE(status().connected) << "the status keeps the printer";
  advance(4s);
  ASSERT_EVENTUALLY(serviceQueue() == QString("Counter"));
}

// Comparing with a default status covers the saved name and id too, so nothing of the stored
// printer shows through.
TEST_F(PrinterStatusTest, AStoredConnectionTypeOutOfRangeLeavesNoPrinter) {
  savePrinter(5, "Counter");
  queues->names = {"Counter"};
  start();
  status();
  advance(1s);
  EXPECT_EQ(status(), PrinterStatus{});
}

TEST_F(PrinterStatusTest, ATrackedJobShowsItsLabelThenItsOutcomeForFourSeconds) {
  queues->names = {"Counter"};
  start();
  notifier()->connectUSB("Counter", "Counter");

  Completer<int> job;
  std::optional<int> result;
  // The lambda captures nothing and takes all it needs as parameters, which are kept in the
  // coroutine's frame. Captures would be gone with the temporary lambda at the end of this
  // statement, while the coroutine is still waiting for the job.
  spawn([](std::shared_ptr<PrinterStatusNotifier> status, Task<int> work, std::optional<int>* out) -> Task<void> {
    *out = co_await status->trackPrintJob(std::move(work), QStringLiteral("Printing bill 7"));
  }(notifier(), job.task(), &result));
  // Needs no polling: the coroutine runs at once up to its wait for the job, and the label is set
  // by then.
  EXPECT_EQ(status().printActivity, QString("Printing bill 7"));
  EXPECT_TRUE(status().printing);
  job.complete(42);
  ASSERT_EVENTUALLY(result == 42);
  EXPECT_EQ(status().printActivity, QString("Print complete"));
  EXPECT_FALSE(status().printing);
  // 3900 ms and then 100 ms more make exactly the 4 s after which the text is cleared.
  advance(3900ms);
  EXPECT_EQ(status().printActivity, QString("Print complete"));
  advance(100ms);
  EXPECT_EQ(status().printActivity, std::nullopt);

  // The co_return after the throw makes this lambda a coroutine, so the exception is raised inside
  // the task that is tracked and not while the argument is being made.
  auto failing = []() -> Task<void> {
    throw std::runtime_error("No USB printer connected");
    co_return;
  };
  EXPECT_THROW(runTaskToCompletion(notifier()->trackPrintJob(failing())), std::runtime_error);
  EXPECT_EQ(status().printActivity, QString("Print failed"));

  // Not connected when the clear falls due: the text stays until the next state.
  runTaskToCompletion(notifier()->disconnect());
  queues->names = {};  // nothing for the auto-connect to find
  EXPECT_THROW(runTaskToCompletion(notifier()->trackPrintJob(failing())), std::runtime_error);
  // Longer than the 4 s that cleared the text while a printer was connected.
  advance(5s);
  EXPECT_EQ(status().printActivity, QString("Print failed"));
}

}  // namespace
}  // namespace morvado::testing
