// The controller's checkout: what the bill needs is gathered here, the bill
// writer stores it, and the follow-ups run once it is stored.
#include "features/billing/data/billing_controller.h"

#include "core/analytics/app_analytics.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/checkout_customer.h"
#include "features/billing/data/checkout_points.h"
#include "features/settings/data/gst_settings.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/billing/data/register_table_hook.h"
#include "domain/payment_mode.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/loyalty_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/current_staff.h"

#include <cmath>

namespace morvado {

namespace {

// Text that is empty or only spaces counts as not set. Other text comes back untrimmed: " Goa "
// keeps both spaces.
std::optional<QString> nonEmpty(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

// Called inside checkout's try block, so a setting that throws while being read ends as a checkout
// that was not stored, with the cart released again.
GstBillSettings gstSettingsOf(ProviderContainer& container) {
  return {.invoicingEnabled = container.read(gstInvoicingEnabledProvider),
          .invoicePrefix = container.read(gstInvoicePrefixProvider),
          .shopGstin = nonEmpty(container.read(shopProfileProvider).taxId),
          .savedShopState = nonEmpty(container.read(gstShopStateProvider))};
}

// An empty list stands for three cases: no stored session, a session without a KOT, and a KOT that
// cannot be decoded. In each of them checkout hands the whole cart on as kotItems, so an
// unreadable KOT never stops a payment.
std::vector<CartItem> lastSentLines(const std::optional<HeldBill>& session) {
  if (!session || !session->lastKotItemsJson) return {};
  try {
    return HeldCartCodec::decode(*session->lastKotItemsJson);
  } catch (const HeldCartReadError& error) {
    AppLog::w(QStringLiteral("Checkout: the table's last KOT could not be read"), error);
    return {};
  }
}

// The customer's purchase and points; the bill is stored whatever happens here.
Task<void> recordCustomer(ProviderContainer* container, Bill bill, std::int64_t earned, std::int64_t redeemed) {
  // The repository is held by value, so it stays usable across both waits.
  CustomerRepository customers = *container->read(customerRepositoryProvider);
  co_await recordBillForCustomer(customers, bill);
  // The purchase goes first: if recording it throws, the points stay untouched and checkout
  // reports one failure for both. The caller must have checked that the bill has a customer, as
  // customerId is read here without a test.
  co_await customers.adjustLoyaltyPoints(*bill.customerId, earned, redeemed);
}

// The table's order is paid (its held rows went and its KOTs were billed with
// the bill): it is free and its merged tables stand alone again.
Task<void> releaseTable(ProviderContainer* container, RegisterTable table) {
  // The counter below rises only after the release went through; a release that throws leaves it
  // alone and is reported by checkout.
  co_await container->read(registerTableHookProvider).releasePaidTable(table.id);
  container->notifier(tableBillSettledProvider)->update([](int settled) { return settled + 1; });
}

}  // namespace

Task<std::optional<CheckoutResult>> BillingController::checkoutAndPrint(QString paymentMode,
                                                                        std::optional<std::int64_t> customerId,
                                                                        std::optional<QString> customerName,
                                                                        std::optional<QString> customerPhone) {
  // The work runs in a static coroutine that gets its own copies of the texts and a lifetime
  // watch, so it can find out after a wait whether the controller still exists before touching it.
  return checkout(this, lifetimeWatch(), std::move(paymentMode), customerId, std::move(customerName),
                  std::move(customerPhone));
}

Task<std::optional<CheckoutResult>> BillingController::checkout(BillingController* self, LifetimeWatch alive,
                                                                QString paymentMode,
                                                                std::optional<std::int64_t> customerId,
                                                                std::optional<QString> customerName,
                                                                std::optional<QString> customerPhone) {
  // An empty cart, or a second press while the first is saving: nothing happens.
  const std::optional<BillingState> cart = self->beginCheckout();
  if (!cart) co_return std::nullopt;
  // Taken from the controller before the first wait, so the later steps need not go through self,
  // which may be gone by then. The container has to outlive the checkout.
  ProviderContainer* container = &self->container_;
  const QString mode = normalizePaymentModeForDatabase(paymentMode);
  // Table and staff are fixed before the first wait: if another table is picked while the bill is
  // saved, the bill and the release still concern this one.
  const std::optional<RegisterTable> table = container->read(registerTableHookProvider).selectedTable();
  const std::optional<StaffUser> staff = signedInStaff(*container);
  // Without a customer id both point figures are 0, whatever the cart holds.
  const std::int64_t redeemed = customerId ? cart->pointsRedeemed : 0;
  const std::int64_t earned =
      customerId ? pointsEarnedFor(cart->total(), container->read(loyaltyEnabledProvider),
                                   Money::clampedFromRupees(container->read(loyaltySpendPerPointProvider)))
                 : 0;

  // Declared outside the try block because the code after it decides by this value: it stays empty
  // both when the writer gives no bill and when something threw.
  std::optional<BillWithItems> stored;
  std::vector<CartItem> sentToKitchen;
  try {
    CheckoutFields fields{.paymentMode = mode,
                          .customerId = customerId,
                          .customerName = customerName,
                          .customerPhone = customerPhone,
                          .staffId = staff ? std::optional(staff->id) : std::nullopt,
                          .staffName = staff ? std::optional(staff->name) : std::nullopt,
                          .onOpenShift = true,
                          .pointsEarned = earned,
                          .pointsRedeemed = redeemed,
                          .gst = gstSettingsOf(*container)};
    // A table without a stored session still gives the bill its id and label; the order id and the
    // reserved bill number come only from a session.
    if (table) {
      fields.tableLabel = container->read(registerTableHookProvider).labelFor(*table);
      Task<std::optional<HeldBill>> readingSession =
          container->read(heldBillsRepositoryProvider)->sessionForTable(table->id);
      const std::optional<HeldBill> session = co_await std::move(readingSession);
      fields.tableId = table->id;
      if (session) {
        fields.tableOrderId = session->id;
        fields.reservedBillNumber = session->reservedBillNumber;
      }
      // Has to be read before the bill is written, since storing the bill removes the table's held
      // rows and the last KOT with them.
      sentToKitchen = lastSentLines(session);
    }
    Task<std::optional<BillWithItems>> writing =
        container->read(checkoutBillWriterProvider)->writeBill(*cart, std::move(fields));
    stored = co_await std::move(writing);
  } catch (const CheckoutRefused&) {
    // The sentence is for the cashier: the page shows it.
    if (alive.alive()) self->endCheckout();
    // Thrown on only after the cart is released, so the cashier can change it and try again.
    throw;
  } catch (...) {
    // Other errors end here: stored is still empty, so the check below releases the cart and gives
    // none.
    AppLog::e(QStringLiteral("Checkout error"), std::current_exception(), StackTrace::current());
  }
  if (!stored) {
    if (alive.alive()) self->endCheckout();
    co_return std::nullopt;
  }

  // The bill is stored: from here on the checkout has succeeded.
  CheckoutResult result{.bill = stored->bill,
                        .items = stored->items,
                        .kotTable = table ? std::optional(table->name) : std::nullopt,
                        .kotOrderType = cart->orderType};
  // Keeps a failed follow-up from undoing a stored bill: it is logged and added to the result as
  // text, such as "Table not released: " followed by the error.
  const auto followUp = [&result](const QString& what, const std::exception_ptr& error) {
    AppLog::e(QStringLiteral("Checkout follow-up failed: ") + what, error);
    result.followUpFailures << what + QStringLiteral(": ") + errorText(error);
  };
  // The stored bill decides here, not the argument, because recordCustomer reads the bill's own
  // customer id.
  if (result.bill.customerId) {
    try {
      co_await recordCustomer(container, result.bill, earned, redeemed);
    } catch (...) {
      followUp(QStringLiteral("Customer points not recorded"), std::current_exception());
    }
  }
  // Runs even when the customer step failed, so a points error does not keep the table occupied.
  if (table) {
    try {
      co_await releaseTable(container, *table);
    } catch (...) {
      followUp(QStringLiteral("Table not released"), std::current_exception());
    }
  }
  const bool fromEstimate = cart->activeQuotationId.has_value();
  const auto lineCount = static_cast<qint64>(cart->items.size());
  // Fractional quantities are summed first and then rounded, halves upward: 1.5 and 0.25 make 1.75
  // and count as 2 units.
  const auto units = static_cast<qint64>(std::llround(cart->totalQuantity()));
  const Money value = cart->total();
  if (alive.alive()) {
    // Cleared while changes are still refused. The other way round, watchers would see the paid
    // lines in a cart open for changes.
    self->clearCart();
    self->endCheckout();
  }
  // Comes after the cart is free, so a slow event does not hold up the next sale. A failure is
  // only logged and does not reach followUpFailures.
  try {
    co_await container->read(appAnalyticsProvider)->logBillCompleted(value.rupees(), lineCount, units, mode, fromEstimate);
  } catch (...) {
    AppLog::w(QStringLiteral("Checkout: analytics event not sent"), std::current_exception());
  }
  // Works from the snapshot, as the live cart is already cleared. With an earlier KOT only the
  // lines the kitchen has not had are passed on.
  result.kotItems = sentToKitchen.empty()
                        ? cart->items
                        : container->read(registerTableHookProvider).unsentLines(sentToKitchen, cart->items);
  co_return result;
}

}  // namespace morvado
