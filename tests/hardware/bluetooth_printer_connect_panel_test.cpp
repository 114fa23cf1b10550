/*
 * Drives the Bluetooth printer panel through its button texts and labels, with a fake Bluetooth LE
 * client behind it, and checks what the user sees together with the state left in the container. A
 * test builds the panel, clicks the scan button, publishes scan results through the fake and,
 * where it goes that far, clicks Connect. The panel's work is spread over the event loop, so
 * checks that depend on it wait with ASSERT_EVENTUALLY. The snack bar belongs to the host widget,
 * and the connecting dialog is looked up among the application's top-level widgets.
 */
#include "features/hardware/data/bluetooth_manager.h"
#include "features/hardware/presentation/bluetooth_printer_connect_panel.h"
#include "core/widgets/device_snack_colors.h"
#include "hardware/counter_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

const BleDevice kUnnamedPrinter{"AA:BB:CC:DD:EE:FF", ""};

class BluetoothTabTest : public CounterPrintingTest {
 protected:
  // Gives the fake a service with one characteristic that can be written both with and without a
  // response.
  BluetoothTabTest() { ble->services = {{"18f0", {{"2af1", true, true}}}}; }

  // The tab's widgets as they are now, without the ones a rebuild let go.
  template <class W>
  static std::vector<W*> shown(QWidget& panel) {
    // A widget released with deleteLater() stays a child until its DeferredDelete event is
    // handled. Without this line a search after a rebuild could still find the old button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<W*> found;
    for (W* widget : panel.findChildren<W*>()) found.push_back(widget);
    return found;
  }
  // Null when no button has exactly this text, which the tests use to wait for a state, such as
  // "Scanning..." taking the place of "Scan for Devices".
  static QPushButton* button(QWidget& panel, const QString& text) {
    for (QPushButton* candidate : shown<QPushButton>(panel)) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }
  static QStringList labels(QWidget& panel) {
    QStringList texts;
    for (QLabel* label : shown<QLabel>(panel)) {
      // isHidden() looks at the label's own state, so a label still counts when a widget around it
      // is not on screen.
      if (!label->text().isEmpty() && !label->isHidden()) texts << label->text();
    }
    return texts;
  }
  // Finds the first visible dialog of the whole application, not just the panel's, so another
  // dialog left open would be taken for it.
  static QDialog* connectingDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog != nullptr && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
};

TEST_F(BluetoothTabTest, AScanListsThePrintersAndEndsAfterFifteenSeconds) {
  BluetoothPrinterConnectPanel panel(*container, {}, &host);
  ASSERT_EVENTUALLY(button(panel, "Scan for Devices") != nullptr);
  EXPECT_TRUE(labels(panel).contains("No devices found"));
  ASSERT_EVENTUALLY(!labels(panel).contains("Bluetooth is not enabled"));

  button(panel, "Scan for Devices")->click();
  ASSERT_EVENTUALLY(button(panel, "Scanning...") != nullptr);
  EXPECT_FALSE(button(panel, "Scanning...")->isEnabled());
  EXPECT_TRUE(ble->scanning);
  ble->results.publish({{kUnnamedPrinter, "RPP02N-BLE"}});
  ASSERT_EVENTUALLY(labels(panel).contains("RPP02N-BLE"));
  EXPECT_TRUE(labels(panel).contains(kUnnamedPrinter.remoteId));
  EXPECT_FALSE(labels(panel).contains("No devices found"));
  EXPECT_NE(button(panel, "Connect"), nullptr);

  // The fifteen seconds pass on the fake clock, so the test does not wait for them in real time.
  clock->advance(15s);
  ASSERT_EVENTUALLY(button(panel, "Scan for Devices") != nullptr);
  EXPECT_TRUE(button(panel, "Scan for Devices")->isEnabled());
  EXPECT_FALSE(ble->scanning);
}

TEST_F(BluetoothTabTest, ConnectingShowsTheDialogThenTheConnectedCardAndRunsTheCallback) {
  int connectedCalls = 0;
  BluetoothPrinterConnectPanel panel(*container, [&connectedCalls] { ++connectedCalls; }, &host);
  button(panel, "Scan for Devices")->click();
  ble->results.publish({{kUnnamedPrinter, "RPP02N-BLE"}});
  ASSERT_EVENTUALLY(button(panel, "Connect") != nullptr);

  button(panel, "Connect")->click();
  ASSERT_EVENTUALLY(connectedCalls == 1);
  // There is no waiting here: once the callback has been seen, the dialog must already be gone.
  EXPECT_EQ(connectingDialog(), nullptr) << "the dialog closes with the connect";
  ASSERT_EVENTUALLY(snackText() == "Connected to RPP02N-BLE");
  EXPECT_EQ(snackBar()->background(), kSnackBarGreen);
  EXPECT_EQ(container->read(connectedDeviceProvider), kUnnamedPrinter);
  EXPECT_TRUE(container->read(printerStatusProvider).connectedOver(PrinterConnectionType::bluetooth));
  ASSERT_EVENTUALLY(labels(panel).contains("Connected Device"));
}

TEST_F(BluetoothTabTest, AFailedConnectClosesTheDialogAndSaysWhyInRed) {
  int connectedCalls = 0;
  BluetoothPrinterConnectPanel panel(*container, [&connectedCalls] { ++connectedCalls; }, &host);
  button(panel, "Scan for Devices")->click();
  ble->results.publish({{kUnnamedPrinter, "RPP02N-BLE"}});
  ASSERT_EVENTUALLY(button(panel, "Connect") != nullptr);
  // Set after the scan and before the click, so that only the connect fails.
  ble->connectFails = true;
  button(panel, "Connect")->click();
  ASSERT_EVENTUALLY(snackText().startsWith("Failed to connect: "));
  EXPECT_TRUE(snackText().contains("Connection timed out")) << snackText().toStdString();
  EXPECT_EQ(snackBar()->background(), kDeviceSnackRed);
  EXPECT_EQ(connectingDialog(), nullptr);
  EXPECT_EQ(connectedCalls, 0);
  EXPECT_FALSE(container->read(printerStatusProvider).connected);
}

TEST_F(BluetoothTabTest, WithBluetoothOffTheNoticeShowsAndNoReconnectIsTried) {
  ble->adapter = BleAdapterState::off;
  // The saved device must be stored before the panel is built. Without one there would be nothing
  // to reconnect to, and the count of zero connects would prove nothing.
  runTaskToCompletion(container->read(preferencesProvider)->setString("saved_bluetooth_device", kUnnamedPrinter.remoteId));
  BluetoothPrinterConnectPanel panel(*container, {}, &host);
  ASSERT_EVENTUALLY(labels(panel).contains("Bluetooth is not enabled"));
  // Gives a reconnect that is already queued the chance to run before the counts are read.
  QApplication::processEvents();
  EXPECT_EQ(ble->connects, 0);
  EXPECT_EQ(ble->scansStarted, 0);
}

TEST_F(BluetoothTabTest, ClosingTheTabDuringAScanStopsIt) {
  {
    // The inner scope destroys the panel while the scan is still running, and that is the closing
    // under test.
    BluetoothPrinterConnectPanel panel(*container, {}, &host);
    button(panel, "Scan for Devices")->click();
    ASSERT_EVENTUALLY(ble->scanning);
  }
  ASSERT_EVENTUALLY(!ble->scanning);
  // The scanning flag lives in the container, which outlives the panel, so it has to be reset as
  // well.
  EXPECT_FALSE(container->read(isScanningProvider));
}

}  // namespace
}  // namespace morvado::testing
