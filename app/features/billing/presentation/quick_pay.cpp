/*
 * Settles the cart behind one press: quickPay runs the loyalty offer, the UPI dialog, the checkout
 * and the messages in one coroutine, and starts printAfterSave on its own once the bill is saved.
 * RunningMark keeps a second run on the same container out until the first ends. The steps before
 * the checkout can stop with no bill; once a bill comes back the answer is true, whatever becomes
 * of the paper. The screen is a QPointer that is checked again after the dialogs, because it can
 * close while one is open.
 */
#include "features/billing/presentation/quick_pay.h"
#include "features/billing/presentation/shown_error_text.h"

#include "core/logging/error_text.h"
#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/container_gone.h"
#include "core/logging/app_log.h"
#include "core/utils/money.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/checkout_customer.h"
#include "domain/payment_mode.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/billing/presentation/quick_pay_points_offer.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/billing/presentation/upi_payment_dialog.h"
#include "features/customers/data/customer_repository.h"
#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/bluetooth_state_providers.h"
#include "features/hardware/data/print_job_follow.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <set>
#include <stdexcept>

namespace morvado {

namespace {

constexpr auto kFollowUpMessageTime = std::chrono::seconds(2);

// The containers whose quick pay is running: one bill per press.
std::set<const ProviderContainer*>& running() {
  // One set for the whole process, made at the first call and keyed by the container's address.
  static std::set<const ProviderContainer*> containers;
  return containers;
}

// Held for the whole call, released also when the call is destroyed mid-way.
class RunningMark {
 public:
  explicit RunningMark(const ProviderContainer* container) : container_(container) { running().insert(container); }
  ~RunningMark() { running().erase(container_); }
  // A copy would erase the mark in its own destructor while the first holder is still running.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  const ProviderContainer* container_;
};

// False for a deleted screen, since the QPointer is then null, and also for one that is merely
// hidden, such as a page the cashier has left.
bool shown(const QPointer<QWidget>& screen) { return screen && screen->isVisible(); }

// The arguments are taken by value so they live in the coroutine's frame until the printer is
// done, even when the caller's copies are gone.
Task<void> printReceiptJob(ProviderContainer* container, PrinterStatus status, Bill bill, std::vector<BillItem> items,
                           ShopProfile profile, PreparedReceiptPrint prepared, QStringList footer) {
  if (status.connectionType == PrinterConnectionType::usb) {
    co_await container->read(printerServiceProvider)
        ->printReceipt(std::move(bill), std::move(prepared.categoryNameByItemId), std::move(prepared.format),
                       std::move(items), std::move(footer), std::move(profile));
  } else if (status.connectionType == PrinterConnectionType::bluetooth) {
    // The device in the status snapshot comes first; the connected device is the fallback when the
    // snapshot holds none.
    const std::optional<BleDevice> device = status.device ? status.device : container->read(connectedDeviceProvider);
    if (!device) throw std::runtime_error("Bluetooth printer not available. Reconnect in Settings.");
    co_await container->read(bluetoothPrinterProvider)
        ->printBill(*device, std::move(bill), std::move(items), std::move(profile),
                    std::move(prepared.categoryNameByItemId), container->read(currencyProvider),
                    std::move(prepared.format), std::move(footer));
  }
}

// After the bill: the receipt, then the kitchen ticket; only messages reach the cashier.
Task<void> printAfterSave(QPointer<QWidget> screen, ProviderContainer* container, CheckoutResult result) {
  std::exception_ptr failure;
  try {
    co_await printBillReceipt(*container, result.bill, result.items);
  } catch (...) {
    // The error is kept and handled below because a coroutine may not co_await inside a catch
    // block, and the PDF dialog has to be awaited.
    failure = std::current_exception();
  }
  if (failure) {
    AppLog::w(QStringLiteral("Quick pay print failed"), failure);
    // A receipt still queued prints when the printer is back: no "failed", and not printed twice.
    const QString reason = isPrintJobWaiting(failure) || isPrintNotConfirmed(failure)
                               ? shownErrorText(errorText(failure))
                                                      : QStringLiteral("Print failed: ") + shownErrorText(errorText(failure));
    // With the screen still in view the cashier gets the PDF as a way out; otherwise a dialog
    // would have no visible place to open over, so a short message has to do.
    if (shown(screen)) {
      co_await showBillPdfOptions(screen, *container, result.bill, result.items, reason);
    } else {
      showAppSnackBar(reason, kRegisterOrange, kFollowUpMessageTime);
    }
    // The kitchen ticket is tried only after a receipt that raised no error.
    co_return;
  }
  // A KOT that did not print says so, with "Retry", in place of the success.
  Task<bool> kot = container->read(registerTableControlsProvider).printPaidBillKot(std::move(result));
  if (!co_await std::move(kot)) co_return;
  showAppSnackBar(QStringLiteral("Printed successfully"), kRegisterGreen, kFollowUpMessageTime);
}

// The result says whether a bill was saved, not whether it was printed. A false comes from an
// empty or busy cart, a stop in one of the dialogs, a closed screen or a failed checkout.
Task<bool> quickPay(QPointer<QWidget> screen, ProviderContainer* container, QString method, bool printReceipt) {
  const BillingState& cart = container->read(billingControllerProvider);
  // A copy from the moment of the press. printBillReceipt reads the status again, so a printer
  // lost in between ends in its "No printer connected." error and the PDF dialog.
  const PrinterStatus printer = container->read(printerStatusProvider);
  if (cart.items.empty() || cart.isProcessing || running().contains(container)) co_return false;
  // Set after the check above and before the first co_await, so no other press can run in between.
  // Made before the check, the mark of a refused second press would, on leaving, erase the one the
  // first press holds.
  RunningMark mark(container);

  if (co_await offerPointsRedemption(screen, *container) == PointsOffer::stop) co_return false;
  // The offer answers goOn also when the screen was deleted while it was waiting, so that answer
  // alone is not enough to go on.
  if (!shown(screen)) co_return false;

  if (normalizePaymentModeForDatabase(method) == QStringLiteral("UPI") &&
      canShowUpiQr(container->read(shopProfileProvider))) {
    // The total is read again here because redeeming points in the offer changes the cart.
    const bool received = co_await showUpiPaymentDialog(screen, *container,
                                                        container->read(billingControllerProvider).total());
    // The last exit that depends on the screen: from here the bill is saved even if the screen
    // closes.
    if (!received || !shown(screen)) co_return false;
  }

  std::optional<CheckoutResult> result;
  try {
    const ResolvedBillCustomer who =
        co_await resolveBillCustomer(*container->read(customerRepositoryProvider),
                                     container->read(customerModuleVisibleProvider),
                                     container->read(selectedBillingCustomerProvider));
    result = co_await container->notifier(billingControllerProvider)
                 ->checkoutAndPrint(method, who.id, who.name, who.phone);
  } catch (const CheckoutRefused& refused) {
    // A refusal is shown in its own words, without the log entry and the "Error: " prefix that
    // other failures get below.
    showAppSnackBar(QString::fromStdString(refused.what()), kRegisterRed, kFollowUpMessageTime);
    co_return false;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    AppLog::w(QStringLiteral("Quick pay checkout failed"), error);
    showAppSnackBar(QStringLiteral("Error: ") + shownErrorText(errorText(error)), kRegisterRed, kFollowUpMessageTime);
    co_return false;
  }
  if (!result) {
    showAppSnackBar(QStringLiteral("Checkout failed"), kRegisterRed, kFollowUpMessageTime);
    co_return false;
  }
  // Placed before the printReceipt check, so it goes up for each bill saved, printed or not.
  container->notifier(printCountProvider)->update([](int count) { return count + 1; });
  // These failures come with a bill that is already saved, so they are shown in orange and do not
  // change the result.
  for (const QString& failure : result->followUpFailures) showAppSnackBar(failure, kRegisterOrange, kFollowUpMessageTime);

  if (!printReceipt) {
    showAppSnackBar(QStringLiteral("Bill saved"), kRegisterGreen, kFollowUpMessageTime);
    co_return true;
  }
  if (!printer.connected) {
    if (shown(screen)) {
      co_await showBillPdfOptions(screen, *container, result->bill, result->items,
                                  QStringLiteral("No printer connected — the bill is saved."));
    }
    co_return true;
  }
  // Spawned rather than awaited: quickPay ends here and frees its RunningMark, so the next
  // customer can be billed while this receipt is printing.
  spawn(printAfterSave(screen, container, std::move(*result)));
  co_return true;
}

}  // namespace

Task<void> printBillReceipt(ProviderContainer& container, Bill bill, std::vector<BillItem> items) {
  const PrinterStatus status = container.read(printerStatusProvider);
  if (!status.connected) throw std::runtime_error("No printer connected.");
  const ShopProfile profile = container.read(shopProfileProvider);
  const QStringList footer = resolveReceiptFooterLines(profile);
  // Taken before the wait, to learn afterwards whether the container was destroyed while the
  // receipt was being prepared.
  const LifetimeWatch containerAlive = container.watch();
  PreparedReceiptPrint prepared = co_await prepareReceiptPrint(container.read(appDatabaseProvider), profile, items);
  // The next statement uses the container again, so a dead one has to end the call here.
  if (!containerAlive.alive()) throw ContainerGone();
  co_await container.notifier(printerStatusProvider)
      ->trackPrintJob(printReceiptJob(&container, status, std::move(bill), std::move(items), profile,
                                      std::move(prepared), footer));
}

// The plain host pointer becomes a QPointer on the way into quickPay, which is how a host deleted
// during a wait is noticed.
Task<bool> performBillingQuickPay(QWidget* host, ProviderContainer& container, QString method, bool printReceipt) {
  return quickPay(host, &container, std::move(method), printReceipt);
}

Task<bool> performBillingQuickPay(QWidget* host, ProviderContainer& container, QString method) {
  return performBillingQuickPay(host, container, std::move(method), true);
}

const StateProvider<QString> billingQuickPayMethodProvider{"billingQuickPayMethodProvider",
                                                                  [](Ref&) { return QStringLiteral("Cash"); }};

}  // namespace morvado
