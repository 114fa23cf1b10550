// What the dining-table tests share: the register's dialogs fixture (real
// database file, printer queues the test reads, a shown host) with table
// management and KOTs on, the kitchen on its own printer queue "Kitchen", raw
// ESC/POS printing, the six default tables, the app's snack bar, and short ways
// to bill a table, print its bill and read back its session and tickets.
#pragma once

#include "billing/register_dialogs_fixture.h"
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/screen_snack_bars.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace morvado::testing {

class TableRegisterTest : public RegisterDialogsTest {
 protected:
  using RegisterDialogsTest::RegisterDialogsTest;

  void SetUp() override {
    SnackBarMessenger::install(host.get(), clock);
    // Raw ESC/POS slips: the strict mode's PDF raster needs the PDF plugin.
    await(container->read(preferencesProvider)->setString(QStringLiteral("print_mode"), QStringLiteral("raw")));
    await(container->notifier(tableManagementEnabledProvider)->setEnabled(true));
    await(container->notifier(kotEnabledProvider)->setEnabled(true));
    await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::system));
    await(container->notifier(kitchenPrinterQueueProvider)->set(QStringLiteral("Kitchen")));
    ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 6u);
    cart();  // the register is open, as it is while a cashier bills
    tea = addItem("Tea", 20);
    coffee = addItem("Coffee", 40);
    dosa = addItem("Dosa", 60);
  }

  std::shared_ptr<TableService> tables() { return container->read(tableServiceProvider); }
  void bill(std::optional<QString> tableId) { await(switchBillingTable(*container, std::move(tableId))); }
  void fill(std::vector<CartItem> lines, Money discount = Money()) {
    ASSERT_TRUE(cart()->replaceCartContents(std::move(lines), discount));
  }
  std::optional<HeldBill> session(const QString& tableId) {
    return await(container->read(heldBillsRepositoryProvider)->sessionForTable(tableId));
  }
  std::vector<CartItem> sessionLines(const QString& tableId) {
    const std::optional<HeldBill> row = session(tableId);
    return row ? HeldCartCodec::decode(row->itemsJson) : std::vector<CartItem>{};
  }
  std::vector<KotTicket> tickets() {
    return await(db()->select(db()->kotTickets()).orderBy({db()->kotTickets().id.asc()}).get());
  }
  // "Tea 2": each line's name and quantity, in order.
  static QStringList linesOf(const std::vector<CartItem>& lines) {
    QStringList shown;
    for (const CartItem& line : lines) shown << line.item.name + QStringLiteral(" ") + QString::number(line.quantity);
    return shown;
  }
  std::size_t kitchenJobs() const {
    std::size_t jobs = 0;
    for (const auto& [queue, bytes] : queues->sent) jobs += queue == QStringLiteral("Kitchen") ? 1 : 0;
    return jobs;
  }
  static QString shownMessage() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  // What the screen `widget` is on shows in its own message area now (the KOT button's messages).
  QString messageOnScreenOf(QWidget* widget) {
    const SnackBar* bar = ScreenSnackBars::of(widget, clock)->current();
    return bar != nullptr ? bar->message() : QString();
  }

  // The bill printer on the queue "Counter".
  void connectBillPrinter() {
    await(container->read(printerServiceProvider)->connectUsbPrinter("Counter"));
    container->notifier(printerStatusProvider)->connectUSB("Counter", "Counter");
  }
  std::size_t receipts() const {
    std::size_t jobs = 0;
    for (const auto& [queue, bytes] : queues->sent) jobs += queue == QStringLiteral("Counter") ? 1 : 0;
    return jobs;
  }
  // Starts the table bill; the answer lands in the returned holder.
  std::shared_ptr<std::optional<bool>> startTableBill(const QString& tableId) {
    auto answer = std::make_shared<std::optional<bool>>();
    spawn([](QWidget* host, ProviderContainer* container, QString id,
             std::shared_ptr<std::optional<bool>> answer) -> Task<void> {
      *answer = co_await printTableBill(host, *container, id);
    }(host.get(), container.get(), tableId, answer));
    return answer;
  }

  Item tea;
  Item coffee;
  Item dosa;
};

}  // namespace morvado::testing
