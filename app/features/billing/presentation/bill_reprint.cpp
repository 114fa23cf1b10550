/*
 * Prints a stored bill again on the connected receipt printer, or offers its PDF when none is
 * connected. reprintBill() reads the printer status and shows "Printing..."; reprintStored() loads
 * the bill, lets the cashier correct the customer if the shop profile allows it, and passes it to
 * printOnReceiptPrinter(). Errors on that path travel as exceptions back to reprintBill(), which
 * logs them and picks the message. The status is read once at the start and decides the printer
 * for the whole run.
 */
#include "features/billing/presentation/bill_reprint.h"

#include "core/logging/error_text.h"
#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/checkout_customer.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/print_job_follow.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/presentation/bill_customer_info_dialog.h"
#include "core/widgets/device_snack_colors.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QPointer>

#include <stdexcept>

namespace morvado {

namespace {

// Called before a result is shown, so that the long "Printing..." message does not stand in its
// way. Without a messenger there is nothing to hide.
void clearSnackBars() {
  if (SnackBarMessenger* messenger = scaffoldMessengerKey()) messenger->hideCurrent();
}

// An emptied field becomes no value, so the bill holds a missing name or phone as absent and not
// as an empty string.
std::optional<QString> textOrNone(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// The bill as it prints after "Bill information": unchanged on "Skip".
Task<Bill> correctCustomer(QPointer<QWidget> screen, ProviderContainer& container, Bill bill) {
  QPointer<BillCustomerInfoDialog> dialog = new BillCustomerInfoDialog(bill, screen.data());
  const int answer = co_await awaitDialog(dialog.data());
  // A dialog destroyed along with its screen counts as "Skip": the bill prints unchanged.
  if (!dialog) co_return bill;
  const QString name = dialog->customerName();
  const QString phone = dialog->customerPhone();
  dialog->deleteLater();
  if (answer != QDialog::Accepted) co_return bill;

  // Stays empty when the customer module is hidden, the phone is blank or no customer has that
  // phone. The bill is then updated with no customer, even if it had one before.
  std::optional<std::int64_t> customerId;
  if (container.read(customerModuleVisibleProvider) && !phone.isEmpty()) {
    const std::optional<Customer> found = co_await container.read(customerRepositoryProvider)->findByPhone(phone);
    if (found) customerId = found->id;
  }
  const bool stored =
      co_await container.read(billRepositoryProvider)->updateBillCustomerInfo(bill.id, customerId, name, phone);
  // Remembered before the next line overwrites it; the check for a new customer below compares
  // against it.
  const std::optional<std::int64_t> previousCustomer = bill.customerId;
  bill.customerId = customerId;
  bill.customerName = textOrNone(name);
  bill.customerPhone = textOrNone(phone);
  bill.isModified = true;
  bill.modifiedAt = container.read(clockProvider)->now();
  // A purchase counts once per customer: not again for the customer the bill had,
  // nor for a voided bill whose total was taken back, nor when nothing was stored.
  const bool newCustomer = customerId && customerId != previousCustomer;
  // If the bill had customer 5 and the phone now belongs to customer 8, it is recorded for 8; if
  // the phone leads to 5 again, nothing is recorded. `bill` must already carry the new customer
  // here, since it is all that the call is told about the sale.
  if (stored && newCustomer && bill.status != QString::fromLatin1(kVoidedBillStatus)) {
    co_await recordBillForCustomer(*container.read(customerRepositoryProvider), bill);
  }
  co_return bill;
}

Task<void> printOnReceiptPrinter(ProviderContainer& container, PrinterStatus status, Bill bill,
                                 std::vector<BillItem> items, ShopProfile profile) {
  // Must run before the switch, whose print calls move `items` away.
  PreparedReceiptPrint prepared = co_await prepareReceiptPrint(container.read(appDatabaseProvider), profile, items);
  QStringList footerLines = resolveReceiptFooterLines(profile);
  std::shared_ptr<PrinterStatusNotifier> tracker = container.notifier(printerStatusProvider);
  switch (status.connectionType) {
    case PrinterConnectionType::bluetooth:
      // Checked before the device is dereferenced below, as the status can name Bluetooth without
      // holding a device.
      if (!status.device) throw std::runtime_error("Bluetooth device not available");
      co_await tracker->trackPrintJob(container.read(bluetoothPrinterProvider)
                                          ->printBill(*status.device, std::move(bill), std::move(items),
                                                      std::move(profile), std::move(prepared.categoryNameByItemId),
                                                      container.read(currencyProvider), std::move(prepared.format),
                                                      std::move(footerLines)));
      co_return;
    case PrinterConnectionType::usb:
      co_await tracker->trackPrintJob(container.read(printerServiceProvider)
                                          ->printReceipt(std::move(bill), std::move(prepared.categoryNameByItemId),
                                                         std::move(prepared.format), std::move(items),
                                                         std::move(footerLines), std::move(profile)));
      co_return;
    // Leaves the switch for the throw below. reprintBill() has already checked `connected`, so
    // this covers a status that claims a connection but gives no type for it.
    case PrinterConnectionType::none:
      break;
  }
  throw std::runtime_error("No printer connected");
}

Task<void> reprintStored(QPointer<QWidget> screen, ProviderContainer& container, PrinterStatus status,
                         std::int64_t billId) {
  std::optional<BillWithItems> stored = co_await container.read(billRepositoryProvider)->getBillWithItems(billId);
  // A missing bill gets its own message and a normal return, so reprintBill() does not add "Print
  // failed" to it.
  if (!stored) {
    clearSnackBars();
    showAppSnackBar(QStringLiteral("Bill not found"), kDeviceSnackRed, std::chrono::seconds(4));
    co_return;
  }
  const ShopProfile profile = container.read(shopProfileProvider);
  Bill bill = std::move(stored->bill);
  // The correction needs a screen to open its dialog over; without one the bill prints as stored.
  if (profile.allowBillModification && screen) bill = co_await correctCustomer(screen, container, std::move(bill));
  co_await printOnReceiptPrinter(container, status, std::move(bill), std::move(stored->items), profile);
  // Only the message depends on the screen: the awaited print job has finished by now.
  if (!screen) co_return;
  clearSnackBars();
  showAppSnackBar(QStringLiteral("Bill printed successfully!"), kSnackBarGreen, std::chrono::seconds(2));
}

}  // namespace

Task<void> reprintBill(QWidget* host, ProviderContainer& container, std::int64_t billId) {
  QPointer<QWidget> screen(host);
  const PrinterStatus status = container.read(printerStatusProvider);
  if (!status.connected) {
    // The bill is not read on this path before the call: shareBillPdf() loads it from the id
    // itself.
    co_await shareBillPdf(host, container, billId, QStringLiteral("No printer connected."));
    co_return;
  }
  // Set to 30 seconds so that it stays up during a slow print; the result message clears it
  // earlier.
  showAppSnackBar(QStringLiteral("Printing..."), QColor(), std::chrono::seconds(30));
  std::exception_ptr failure;
  try {
    co_await reprintStored(screen, container, status, billId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  AppLog::w(QStringLiteral("Error printing bill"), failure);
  if (!screen) co_return;
  clearSnackBars();
  // A job that is waiting or not confirmed is not reported as failed: it shows its own text in
  // orange, without the "Print failed" prefix.
  if (isPrintJobWaiting(failure) || isPrintNotConfirmed(failure)) {
    showAppSnackBar(errorText(failure), kDeviceSnackOrange, std::chrono::seconds(4));
    co_return;
  }
  showAppSnackBar(QStringLiteral("Print failed: Exception: ") + errorText(failure), kDeviceSnackRed,
                  std::chrono::seconds(3));
}

}  // namespace morvado
