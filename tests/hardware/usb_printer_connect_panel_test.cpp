/*
 * Tests a USB printer panel against fakes: the fixture puts a fake clock and a fake queue client
 * into a fresh container, and each test changes the fake's queue names and calls scan() to see
 * what the panel lists. One test overlaps two scans, the other follows a connected queue until a
 * scan no longer finds it. Results arrive asynchronously, so most expectations poll.
 */
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/presentation/usb_printer_connect_panel.h"
#include "hardware/fake_printer_queues.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class UsbPrinterConnectPanelTest : public ::testing::Test {
 protected:
  UsbPrinterConnectPanelTest() {
    auto overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter"});
  // Declared last so it is destroyed first, while the folder and fakes it was built on still
  // exist.
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(UsbPrinterConnectPanelTest, OnlyTheNewestOfTwoQuickScansIsShown) {
  UsbPrinterConnectPanel panel(*container, false);
  ASSERT_EVENTUALLY(!panel.scanning() && panel.queueNames() == QStringList{"Counter"});

  Completer<void> release;
  // Holds back the first scan's answer; the second scan must finish while this is unreleased, or
  // the wait below fails.
  queues->holdNextListing = release;
  panel.scan();
  queues->names = {"Counter", "Kitchen"};
  panel.scan();
  ASSERT_EVENTUALLY(!panel.scanning());
  release.complete();
  // Gives the released first scan its chance to overwrite the list before the check.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.queueNames(), (QStringList{"Counter", "Kitchen"}));
}

TEST_F(UsbPrinterConnectPanelTest, ConnectingAQueueMarksItsCardAndAScanThatMissesItDisconnects) {
  UsbPrinterConnectPanel panel(*container, true);
  ASSERT_EVENTUALLY(panel.queueNames() == QStringList{"Counter"});
  panel.connectQueue("Counter");
  ASSERT_EVENTUALLY(container->read(printerStatusProvider).connectedOver(PrinterConnectionType::usb));
  EXPECT_EQ(panel.queueCardTexts(), QStringList{"Counter · Connected"});
  EXPECT_EQ(container->read(printerServiceProvider)->queueName(), QString("Counter"));

  queues->names = {"Kitchen"};
  panel.scan();
  ASSERT_EVENTUALLY(!container->read(printerStatusProvider).connected);
  ASSERT_EVENTUALLY(panel.queueCardTexts() == QStringList{"Kitchen · Available"});
}

}  // namespace
}  // namespace morvado::testing
