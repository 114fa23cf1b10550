/*
 * Exercises the Bluetooth side of printing against a fake transport and a fake clock: scanning,
 * connecting, reconnecting after a lost link, and sending data. Tests act through the manager or
 * push scan results and connection states into the transport, then read the outcome from the
 * providers the screens would watch. Time moves only when a test advances the clock, so timeouts
 * and reconnect delays pass without waiting. The last test covers the choice of a device's display
 * name, which needs no container.
 */
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/ble_display_names.h"
#include "features/hardware/data/bluetooth_manager.h"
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

const BleDevice kOther{"11:22:33:44:55:66", ""};

class BluetoothManagerTest : public ::testing::Test {
 protected:
  // The overrides must be in place before the container is built. The default service offers one
  // characteristic that writes with a response, the kind that sending data needs.
  BluetoothManagerTest() {
    auto overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(bleTransportProvider.overrideWithValue(std::static_pointer_cast<BleTransport>(ble)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(
        std::static_pointer_cast<PrinterQueueClient>(std::make_shared<FakePrinterQueues>())));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    ble->services = {{"18f0", {{"2af1", true, false}}}};
    ble->platformNames[kPrinter.remoteId] = kPrinter.platformName;
  }

  std::shared_ptr<BluetoothManager> manager() const { return container->read(bluetoothManagerProvider); }
  PrinterStatus status() const { return container->read(printerStatusProvider); }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Built with the clock above, so the declaration order has to stay. The container comes last and
  // is destroyed before the fakes it uses.
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(BluetoothManagerTest, AScanKeepsOneResultPerDeviceAndOnlyAScreenScanIsShown) {
  runTaskToCompletion(manager()->startScan(true));
  EXPECT_TRUE(container->read(isScanningProvider));
  // The printer appears twice. Its later name wins, but it keeps its first place in the list,
  // ahead of the other device.
  ble->results.publish({{kPrinter, "old name"}, {kOther, ""}, {kPrinter, "RPP02N-BLE"}});
  EXPECT_EQ(container->read(scannedDevicesProvider),
            (std::vector<BleScanResult>{{kPrinter, "RPP02N-BLE"}, {kOther, ""}}));
  // A new batch replaces the list instead of adding to it, so the printer disappears.
  ble->results.publish({{kOther, "Kitchen"}});
  EXPECT_EQ(container->read(scannedDevicesProvider), (std::vector<BleScanResult>{{kOther, "Kitchen"}}));

  clock->advance(15s);
  EXPECT_FALSE(container->read(isScanningProvider)) << "the 15-second stop";

  runTaskToCompletion(manager()->startScan(false));
  EXPECT_FALSE(container->read(isScanningProvider));
  // The background scan does receive this result, but the list still holds "Kitchen" from the scan
  // before.
  ble->results.publish({{kPrinter, "RPP02N-BLE"}});
  EXPECT_EQ(container->read(scannedDevicesProvider), (std::vector<BleScanResult>{{kOther, "Kitchen"}}))
      << "a background scan never shows";
}

TEST_F(BluetoothManagerTest, AConnectIsPublishedSavedAndALostLinkIsReconnectedUnlessTheUserDisconnected) {
  runTaskToCompletion(manager()->connectToDevice(kPrinter));
  // Connecting updates three places: the connected device, the printer status and the saved id
  // that a later start can use.
  EXPECT_EQ(container->read(connectedDeviceProvider), kPrinter);
  EXPECT_TRUE(status().connectedOver(PrinterConnectionType::bluetooth));
  EXPECT_EQ(status().savedPrinterName, QString("RPP02N"));
  EXPECT_EQ(runTaskToCompletion(manager()->getSavedDeviceId()), kPrinter.remoteId);

  // The link drops; the client still lists it until it reconnects 3 s later.
  ble->setState(kPrinter.remoteId, BleConnectionState::connected);
  // The loss counts because a connected state came just before it. A disconnect with no connected
  // state ahead of it is treated as stale, as the next test shows.
  ble->setState(kPrinter.remoteId, BleConnectionState::disconnected);
  EXPECT_EQ(container->read(connectedDeviceProvider), std::nullopt);
  EXPECT_FALSE(status().connected);
  // Fires the delayed reconnect. It finds the link still held by the client and takes it over,
  // without a new connect call.
  clock->advance(3s);
  ASSERT_EVENTUALLY(container->read(connectedDeviceProvider) == kPrinter);
  EXPECT_TRUE(status().connected) << "adopted from the client's connected devices";

  // Lost again, and the user closes the printer before the reconnect: none follows, now or on a later loss.
  ble->setState(kPrinter.remoteId, BleConnectionState::connected);
  ble->setState(kPrinter.remoteId, BleConnectionState::disconnected);
  // The argument true says that the user asked for it. It has to cancel the reconnect already
  // waiting as well as rule out later ones.
  runTaskToCompletion(manager()->disconnectDevice(true));
  // Well past the 3-second delay, so a reconnect that was still pending would have run by now.
  clock->advance(10s);
  ble->setState(kPrinter.remoteId, BleConnectionState::connected);
  ble->setState(kPrinter.remoteId, BleConnectionState::disconnected);
  clock->advance(10s);
  // Lets queued work run before the check. Without it a reconnect could be waiting in the event
  // loop and the test would pass too early.
  QCoreApplication::processEvents();
  EXPECT_EQ(container->read(connectedDeviceProvider), std::nullopt) << "no reconnect after a user disconnect";
  // One connect in the whole test, the first: the reconnect adopted the existing link.
  EXPECT_EQ(ble->connects, 1);
}

TEST_F(BluetoothManagerTest, AStaleDisconnectBeforeTheFirstConnectedStateIsIgnoredWhileTheClientHoldsTheDevice) {
  // The transport has the device down as disconnected before the connect begins, so the manager
  // meets that old state first. Acting on it would drop the printer that has just been connected.
  ble->states[kPrinter.remoteId] = BleConnectionState::disconnected;
  runTaskToCompletion(manager()->connectToDevice(kPrinter));
  EXPECT_EQ(container->read(connectedDeviceProvider), kPrinter);
  EXPECT_TRUE(status().connected);
}

TEST_F(BluetoothManagerTest, SendDataPassesOverCharacteristicsThatOnlyWriteWithoutResponse) {
  // The two flags say whether the characteristic can write with a response and without one. This
  // one can only do the latter, so there is no acknowledged way to send.
  ble->services = {{"18f0", {{"2af1", false, true}}}};
  try {
    runTaskToCompletion(manager()->sendData(kPrinter, "test"));
    // Reached only if sending didn't throw.
    FAIL() << "wrote without response";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "No writable characteristic found");
  }
  // The unsuitable characteristic is listed first, so picking the first one found would send to
  // 2af0.
  ble->services = {{"18f0", {{"2af0", false, true}, {"2af1", true, false}}}};
  runTaskToCompletion(manager()->sendData(kPrinter, "test"));
  ASSERT_EQ(ble->writes.size(), 1u);
  EXPECT_EQ(ble->writes.front().characteristic, "2af1");
  EXPECT_FALSE(ble->writes.front().withoutResponse);
}

// Placeholders such as "N/A", "null" and "Unknown" count as no name, whatever their case and
// surrounding spaces. When no source has a usable name, the address is shown in its place.
TEST(BleDisplayNames, UseTheFirstUsableNameAndFallBackToTheAddress) {
  auto clock = std::make_shared<FakeClock>();
  FakeBleTransport client(clock);
  client.platformNames["11:22:33:44:55:66"] = "N/A";
  client.advertisedNames["11:22:33:44:55:66"] = "null";
  BleWindowsNames windows;
  const std::optional<QString> advertised = resolveNameFromWinBleDevice({"aa-bb-cc-dd-ee-ff", "  MTP-II Printer  ", {}});
  ASSERT_EQ(advertised, QString("MTP-II Printer"));
  // Stored under the normalised address, so the lookups below find it with colons and capitals as
  // well as with dashes and small letters.
  windows.insert(normalizeBleAddress("aa-bb-cc-dd-ee-ff"), *advertised);

  EXPECT_EQ(bleDeviceDisplayName({"AA:BB:CC:DD:EE:FF", ""}, windows, client), "MTP-II Printer");
  EXPECT_EQ(bleDeviceDisplayName({"aa-bb-cc-dd-ee-ff", ""}, windows, client), "MTP-II Printer");
  EXPECT_EQ(bleDeviceDisplayName({"11:22:33:44:55:66", "NULL"}, windows, client), "Device (11:22:33:44:55:66)");
  // The name in the scan result, the device's own name and both names known to the client are
  // placeholders, so the address is what remains.
  EXPECT_EQ(bleScanDisplayName({{"11:22:33:44:55:66", "Unknown"}, " n/a "}, windows, client), "Device (11:22:33:44:55:66)");
  EXPECT_EQ(bleScanDisplayName({{"11:22:33:44:55:66", ""}, " Kitchen 1 "}, windows, client), "Kitchen 1");
  // Sixteen hex digits aren't a six-byte address and come back unchanged; a blank address gives a
  // fixed text.
  EXPECT_EQ(formatBleAddressFallback("1234567890ABCDEF"), "1234567890ABCDEF");
  EXPECT_EQ(formatBleAddressFallback("  "), "Unknown Device");

  const QByteArray shortName = "RPP";
  const QByteArray completeName = "RPP02N";
  // Type 9 is the complete name and type 8 the shortened one. The complete name wins even when it
  // comes second, an empty one gives way to the short name, and a structure of another type, here
  // 1, yields no name.
  EXPECT_EQ(nameFromAdStructures({{8, shortName}, {9, completeName}}), QString("RPP02N"));
  EXPECT_EQ(nameFromAdStructures({{9, QByteArray()}, {8, shortName}}), QString("RPP"));
  EXPECT_EQ(nameFromAdStructures({{1, QByteArray("\x06", 1)}}), std::nullopt);
}

}  // namespace
}  // namespace morvado::testing
