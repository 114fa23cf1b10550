// CheckoutBillWriter: a cart snapshot becomes a stored bill. In one transaction
// it draws the bill number (or takes the table's reserved one) and the invoice
// number from what is stored, writes the bill, its lines in cart order and one
// stock movement per catalogue line (recipe ingredients too, through the stock
// ledger), marks the cart's estimate converted, clears the table's held order
// and bills its KOTs, and reads the bill back. A failed checkout consumes no
// number, and a table's order is billed once.
//
//   Task<std::optional<BillWithItems>> writing = writer->writeBill(cart, fields);
//   std::optional<BillWithItems> stored = co_await std::move(writing);   // none: a checkout was already running
//
// Bad input (an empty cart, a quantity not above 0, a discount below 0 or above
// the items total, an invalid GSTIN given for a business bill, an item no
// longer in the catalogue, an estimate billed already) throws CheckoutRefused
// with the sentence to show, before anything is written. Other failures reach
// the caller as they are.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_number_service.h"
#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/data/checkout_gst_fields.h"
#include "features/billing/data/gst_series.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace morvado {

// What the bill carries besides the cart, resolved by the caller.
struct CheckoutFields {
  QString paymentMode;  // through normalizePaymentModeForDatabase
  std::optional<std::int64_t> customerId{};
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  std::optional<std::int64_t> staffId{};
  std::optional<QString> staffName{};
  std::optional<std::int64_t> shiftId{};
  // Without a shiftId: the bill goes to the shift open when it is stored, read
  // inside its transaction, so a shift closed meanwhile gets no later bill.
  bool onOpenShift = false;
  std::optional<QString> tableLabel{};  // "T1 + T4" for merged tables
  // The table billed: its held order goes and its KOTs are billed with the bill.
  std::optional<QString> tableId{};
  // The table's held order seen when the checkout began; gone by the time of
  // the transaction, the order was billed meanwhile and the checkout is refused.
  std::optional<std::int64_t> tableOrderId{};
  // A table's bill printed before payment keeps its number: none is drawn.
  std::optional<std::int64_t> reservedBillNumber{};
  // Both count only for a bill with a customer, and are stored when 1 or more.
  std::int64_t pointsEarned = 0;
  std::int64_t pointsRedeemed = 0;
  GstBillSettings gst{};
  // A GSTIN typed for this bill; it must be valid and wins over the customer's.
  std::optional<QString> customerGstin{};
};

// A checkout the input does not allow; what() is the sentence for the user.
class CheckoutRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The stored form of a cart line on bill `billId`; a typed line has no item id.
BillItem billItemOfLine(std::int64_t billId, const CartItem& line);

class CheckoutBillWriter {
 public:
  CheckoutBillWriter(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                     std::shared_ptr<const BillNumberService> billNumbers, std::shared_ptr<const GstSeries> gstSeries);

  // The stored bill and its lines; none, with nothing drawn or written, while
  // another writeBill of this writer runs (a second press of pay).
  Task<std::optional<BillWithItems>> writeBill(BillingState cart, CheckoutFields fields) const;

  bool isRunning() const { return *running_; }

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<const BillNumberService> billNumbers_;
  std::shared_ptr<const GstSeries> gstSeries_;
  std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
};

// One for the run, so that its guard sees every checkout.
extern const Provider<std::shared_ptr<CheckoutBillWriter>> checkoutBillWriterProvider;

}  // namespace morvado
