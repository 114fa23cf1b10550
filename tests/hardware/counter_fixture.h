// What the tests of the counter's print actions share: a register on a real
// database file, a printer queue and a Bluetooth LE client the test drives, a
// screen with the app's snack bar, and short ways to store bills and to
// connect the receipt printer.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/save_file_dialog.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "hardware/fake_ble_transport.h"
#include "hardware/fake_printer_queues.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace morvado::testing {

// Answers the save dialog with a path of the test's choice (empty: cancelled).
class ScriptedSaveDialog final : public SaveFileDialog {
 public:
  Task<QString> askSavePath(QPointer<QWidget>, QString title, QString suggestedName, QString) override {
    asked.push_back({title, suggestedName});
    co_return answer;
  }
  QString answer;
  std::vector<std::pair<QString, QString>> asked;  // title, suggested name
};

class CounterPrintingTest : public ::testing::Test {
 protected:
  CounterPrintingTest() {
    auto overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
    overrides.push_back(bleTransportProvider.overrideWithValue(std::static_pointer_cast<BleTransport>(ble)));
    overrides.push_back(printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)));
    overrides.push_back(saveFileDialogProvider.overrideWithValue(std::static_pointer_cast<SaveFileDialog>(saveDialog)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    host.resize(900, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }

  ~CounterPrintingTest() override { runTaskToCompletion(container->read(appDatabaseProvider)->close()); }

  void connectUsb() {
    ASSERT_TRUE(runTaskToCompletion(container->read(printerServiceProvider)->connectUsbPrinter("Counter")));
    container->notifier(printerStatusProvider)->connectUSB("Counter", "Counter");
  }

  // A live bill (or one in the archive) of one line; gives its id.
  std::int64_t addBill(std::int64_t id, const QString& itemName, double total, const QString& status = "completed",
                       bool archived = false) {
    const QString bills = archived ? QStringLiteral("archived_bills") : QStringLiteral("bills");
    const QString lines = archived ? QStringLiteral("archived_bill_items") : QStringLiteral("bill_items");
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    runTaskToCompletion(db->customStatement(
        QStringLiteral("INSERT INTO %1 (id, bill_date_time, total_amount, payment_mode, bill_number, status) "
                       "VALUES (?, 1767225600, ?, 'Cash', ?, ?)").arg(bills),
        {id, total, id, status}));
    runTaskToCompletion(db->customStatement(
        QStringLiteral("INSERT INTO %1 (id, bill_id, item_name, item_price, tax_percent, quantity, total) "
                       "VALUES (?, ?, ?, ?, 0, 1, ?)").arg(lines),
        {id * 10, id, itemName, total, total}));
    return id;
  }

  // The snack bar showing now, once the event loop has shown it.
  SnackBar* snackBar() const {
    QApplication::processEvents();
    return scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
  }
  QString snackText() const {
    SnackBar* bar = snackBar();
    return bar != nullptr ? bar->message() : QString();
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter"});
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  std::unique_ptr<ProviderContainer> container;
  QWidget host;
};

}  // namespace morvado::testing
