/*
 * Checks kickCashDrawer below the screen level, with a fake Bluetooth client and fake printer
 * queues put into a container. The printer status notifier decides which link the kick uses, and
 * the fakes record the bytes that arrive. Failures are compared by the text of the exception.
 */
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/bluetooth_state_providers.h"
#include "features/hardware/data/cash_drawer.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "hardware/fake_ble_transport.h"
#include "hardware/fake_printer_queues.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class CashDrawerTest : public ::testing::Test {
 protected:
  // The overrides must be complete before the container is built, because the list is moved into
  // it.
  CashDrawerTest() {
    auto overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(bleTransportProvider.overrideWithValue(std::static_pointer_cast<BleTransport>(ble)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    ble->services = {{"18f0", {{"2af1", true, true}}}};
  }

  // Turns the result into text so that success and failure are compared in the same way: "opened",
  // or the message of the exception.
  std::string kickFailure() {
    try {
      runTaskToCompletion(kickCashDrawer(container.get()));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "opened";
  }

  TempAppFolder folder;
  // Must stay above the Bluetooth fake, whose initialiser uses the clock, since members are
  // initialised in the order they are declared.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter"});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CashDrawerTest, ABluetoothPrinterGetsThePulseOnlyWhileTheClientSaysItIsConnected) {
  ble->connected.push_back(kPrinter);
  ble->states[kPrinter.remoteId] = BleConnectionState::connected;
  container->notifier(printerStatusProvider)->connectBluetooth(kPrinter, "RPP02N");
  EXPECT_EQ(kickFailure(), "opened");
  ASSERT_EQ(ble->writes.size(), 1u);
  // The length is given because the third byte is zero. Without it the array would end after two
  // bytes.
  EXPECT_EQ(ble->writes.front().bytes, QByteArray("\x1b\x70\x00\x19\xfa", 5));
  EXPECT_EQ(container->read(printerStatusProvider).printActivity, QString("Print complete"));

  // Only the client's state changes here, while the notifier still holds the printer as connected.
  // The refusal must therefore come from asking the client.
  ble->states[kPrinter.remoteId] = BleConnectionState::disconnected;
  EXPECT_EQ(kickFailure(), "Printer is offline. Reconnect in Settings.");
  EXPECT_EQ(ble->writes.size(), 1u) << "no write to a printer that is gone";
  EXPECT_EQ(container->read(printerStatusProvider).printActivity, QString("Print failed"));
}

TEST_F(CashDrawerTest, WithoutAPrinterLinkTheKickFailsWithItsSentence) {
  // Nothing has been connected yet, so the kick has no link to use and the queue must stay empty.
  EXPECT_EQ(kickFailure(), "Unsupported printer connection.");
  EXPECT_TRUE(queues->sent.empty());

  container->notifier(printerStatusProvider)->connectUSB("Counter", "Counter");
  EXPECT_EQ(kickFailure(), "opened");
  ASSERT_EQ(queues->sent.size(), 1u);
  EXPECT_EQ(queues->sent.front(), std::make_pair(QString("Counter"), QByteArray("\x1b\x70\x00\x19\xfa", 5)));
  // The link stays as it was, so this failure comes from the queue and its own message must reach
  // the caller.
  queues->sendFails = true;
  EXPECT_EQ(kickFailure(), "The printer did not take the data.");
}

}  // namespace
}  // namespace morvado::testing
