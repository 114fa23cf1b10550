#include "features/kitchen/presentation/print_table_bill.h"

#include "core/logging/app_log.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/kitchen/data/kitchen_output.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

namespace {

// The kitchen's part of the order goes its own way; a failure is told with "Retry".
Task<void> sendPendingKot(ProviderContainer* container, QString tableId) {
  const LifetimeWatch containerAlive = container->watch();
  try {
    co_await container->read(tableServiceProvider)->sendKot(tableId, currentStaffName(*container));
  } catch (...) {
    // The register ended meanwhile: nobody is left to tell, and the table's record keeps what was not sent.
    if (!containerAlive.alive()) co_return;
    const ShowKotNotice show = kotNoticesInAppBar();
    show(kotFailureNotice(container, std::current_exception(), QStringLiteral("KOT not sent: "),
                          [container, tableId] { spawn(sendPendingKot(container, tableId)); }, show));
  }
}

Task<bool> printBill(QPointer<QWidget> context, ProviderContainer* container, QString tableId) {
  const LifetimeWatch containerAlive = container->watch();
  const bool printerConnected = container->read(printerStatusProvider).connected;
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  // The bill never waits for a kitchen printer: a stuck one would hold the guests' bill for its time limits.
  if (container->read(kotEnabledProvider) && kotOutputReady(*container)) spawn(sendPendingKot(container, tableId));

  BillWithItems bill;
  try {
    bill = co_await tables->tableBill(tableId);
  } catch (...) {
    if (!containerAlive.alive()) co_return false;
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return false;
  }

  std::optional<QString> notPrinted;
  if (printerConnected) {
    try {
      co_await printBillReceipt(*container, bill.bill, bill.items);
    } catch (...) {
      AppLog::w(QStringLiteral("Table bill print failed"), std::current_exception());
      notPrinted = QStringLiteral("Bill not printed: ") + tableActionErrorText(std::current_exception());
    }
    // The bill is not marked printed: the table's stage stays as it was.
    if (!containerAlive.alive()) co_return false;
  } else {
    notPrinted = QStringLiteral("No printer connected. Share or print the table bill instead.");
  }
  if (notPrinted) {
    // Without its screen the PDF cannot be offered: the bill was not produced.
    if (!context) co_return false;
    co_await showBillPdfOptions(context, *container, bill.bill, bill.items, notPrinted);
    if (!containerAlive.alive()) co_return false;
  }

  try {
    co_await tables->markBillPrinted(tableId);
    if (!containerAlive.alive()) co_return false;
    const QString name = tables->table(tableId).name;
    showTableActionMessage(QStringLiteral("Bill #%1 · %2 — waiting for payment")
                               .arg(QString::number(bill.bill.billNumber.value_or(0)), name),
                           kTableActionGreen);
  } catch (...) {
    if (!containerAlive.alive()) co_return false;
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return false;
  }
  co_return true;
}

}  // namespace

Task<bool> printTableBill(QPointer<QWidget> context, ProviderContainer& container, QString tableId) {
  return printBill(std::move(context), &container, std::move(tableId));
}

}  // namespace morvado
