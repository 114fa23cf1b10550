#include "features/billing/data/checkout_bill_writer.h"

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/quotations_table.h"
#include "domain/gst_identification_number.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/quotations/data/quotation_repository.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace morvado {

namespace {

// Marks the writer busy for as long as one checkout runs, also when it throws
// or its task is dropped.
class RunningMark {
 public:
  explicit RunningMark(std::shared_ptr<bool> running) : running_(std::move(running)) { *running_ = true; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
  ~RunningMark() { *running_ = false; }

 private:
  std::shared_ptr<bool> running_;
};

bool isCatalogueLine(const CartItem& line) { return line.item.id >= 1; }

void checkInput(const BillingState& cart, const CheckoutFields& fields) {
  if (cart.items.empty()) throw CheckoutRefused("The cart is empty");
  for (const CartItem& line : cart.items) {
    const bool goodPreset = !line.presetQuantity || (std::isfinite(*line.presetQuantity) && *line.presetQuantity > 0);
    if (!std::isfinite(line.quantity) || !(line.quantity > 0) || !goodPreset) {
      throw CheckoutRefused(QStringLiteral("The quantity of %1 must be above zero").arg(line.item.name).toStdString());
    }
  }
  if (cart.discount.isNegative()) throw CheckoutRefused("The discount cannot be below zero");
  if (cart.discount > cart.itemsTotal()) {
    throw CheckoutRefused("The discount is more than the bill's items total");
  }
  if (fields.customerGstin && !isValidGstin(fields.customerGstin)) {
    throw CheckoutRefused(QStringLiteral("%1 is not a valid GSTIN").arg(fields.customerGstin->trimmed()).toStdString());
  }
}

std::optional<std::int64_t> storedPoints(const CheckoutFields& fields, std::int64_t points) {
  if (!fields.customerId || points < 1) return std::nullopt;
  return points;
}

BillsCompanion billRow(const BillingState& cart, const CheckoutFields& fields, const QDateTime& now,
                       std::int64_t billNumber, const GstBillFields& gst) {
  const CartTotals totals = cart.totals();
  return BillsCompanion::insert(totals.total.rupees(), fields.paymentMode,
                                {.billDateTime = now,
                                 .taxAmount = totals.taxAmount.rupees(),
                                 .discountAmount = totals.totalDiscount.rupees(),
                                 .customerName = fields.customerName,
                                 .customerPhone = fields.customerPhone,
                                 .customerId = fields.customerId,
                                 .billNumber = billNumber,
                                 .staffId = fields.staffId,
                                 .staffName = fields.staffName,
                                 .shiftId = fields.shiftId,
                                 .orderType = orderTypeStorage(cart.orderType),
                                 .tableLabel = fields.tableLabel,
                                 .loyaltyPointsEarned = storedPoints(fields, fields.pointsEarned),
                                 .loyaltyPointsRedeemed = storedPoints(fields, fields.pointsRedeemed),
                                 .customerGstin = gst.customerGstin,
                                 .placeOfSupply = gst.placeOfSupply,
                                 .invoiceNo = gst.invoiceNo ? std::optional(gst.invoiceNo->text()) : std::nullopt});
}


BillItemsCompanion insertOf(const BillItem& row) {
  return BillItemsCompanion::insert(row.billId, row.itemName, row.itemPrice, row.taxPercent, row.quantity, row.total,
                                    {.itemId = row.itemId,
                                     .discountPercent = row.discountPercent,
                                     .discountAmount = row.discountAmount,
                                     .hsnCode = row.hsnCode,
                                     .costPrice = row.costPrice,
                                     .stockQty = row.stockQty});
}

// Inside the transaction, so an item deleted while the cart was open is seen.
Task<void> checkItemsExist(Transaction tx, const std::vector<CartItem>& lines) {
  std::set<std::int64_t> wanted;
  for (const CartItem& line : lines) {
    if (isCatalogueLine(line)) wanted.insert(line.item.id);
  }
  if (wanted.empty()) co_return;
  QString sql = QStringLiteral("SELECT id FROM items WHERE id IN (");
  std::vector<SqlValue> ids;
  for (std::int64_t id : wanted) {
    sql += ids.empty() ? QStringLiteral("?") : QStringLiteral(", ?");
    ids.emplace_back(id);
  }
  sql += QStringLiteral(")");
  Task<std::vector<QueryRow>> reading = tx.customSelect(std::move(sql), std::move(ids)).get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  for (const QueryRow& row : rows) wanted.erase(row.read<std::int64_t>(QStringLiteral("id")));
  if (wanted.empty()) co_return;
  for (const CartItem& line : lines) {
    if (line.item.id == *wanted.begin()) {
      throw CheckoutRefused(QStringLiteral("%1 is no longer in the catalogue").arg(line.item.name).toStdString());
    }
  }
}

// Inside the transaction, so one estimate never becomes two bills.
Task<void> markEstimateBilled(Transaction tx, std::shared_ptr<AppDatabase> database, std::int64_t quotationId,
                              std::int64_t billId) {
  const QuotationsTable& quotations = database->quotations();
  Task<std::optional<Quotation>> reading =
      tx.select(quotations).where(quotations.id.equals(quotationId)).getSingleOrNull();
  const std::optional<Quotation> estimate = co_await std::move(reading);
  if (!estimate) co_return;  // deleted meanwhile: the sale stands on its own
  if (estimate->convertedBillId) throw CheckoutRefused("This estimate has already been billed");
  Task<bool> marking = QuotationRepository(tx).markConverted(quotationId, billId);
  co_await std::move(marking);
}

Task<BillWithItems> saveBill(Transaction tx, std::shared_ptr<AppDatabase> database, BillsCompanion bill,
                             std::vector<CartItem> lines, std::optional<QString> staffName,
                             std::optional<std::int64_t> quotationId) {
  Task<void> checking = checkItemsExist(tx, lines);
  co_await std::move(checking);

  Task<std::int64_t> insertingBill = tx.insert(database->bills(), std::move(bill));
  const std::int64_t billId = co_await std::move(insertingBill);
  if (quotationId) {
    Task<void> marking = markEstimateBilled(tx, database, *quotationId, billId);
    co_await std::move(marking);
  }
  BillWithItems stored;
  stored.items.reserve(lines.size());
  for (const CartItem& line : lines) {
    BillItem row = billItemOfLine(billId, line);
    Task<std::int64_t> insertingLine = tx.insert(database->billItems(), insertOf(row));
    row.id = co_await std::move(insertingLine);
    stored.items.push_back(std::move(row));
    if (!isCatalogueLine(line)) continue;  // a typed line moves no stock
    Task<void> moving = StockLedger::adjustWithRecipe(tx, {.itemId = line.item.id,
                                                           .delta = -(line.quantity * line.presetQuantity.value_or(1)),
                                                           .type = StockMovementType::sale,
                                                           .refId = billId,
                                                           .staffName = staffName});
    co_await std::move(moving);
  }
  const auto& bills = database->bills();
  Task<Bill> readingBill = tx.select(bills).where(bills.id.equals(billId)).getSingle();
  stored.bill = co_await std::move(readingBill);
  co_return stored;
}

Task<std::optional<BillWithItems>> writeBillOf(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                                               std::shared_ptr<const BillNumberService> billNumbers,
                                               std::shared_ptr<const GstSeries> gstSeries,
                                               std::shared_ptr<bool> running, BillingState cart,
                                               CheckoutFields fields) {
  if (*running) co_return std::nullopt;
  const RunningMark mark(running);
  checkInput(cart, fields);

  // Drawn before the transaction, which awaits only the database; each is
  // released by its destructor when the bill is not stored.
  std::optional<NumberDraw> billNo;
  if (!fields.reservedBillNumber) {
    Task<NumberDraw> drawing = billNumbers->nextNumber();
    billNo = co_await std::move(drawing);
  }
  const std::int64_t billNumber = billNo ? billNo->number() : *fields.reservedBillNumber;
  Task<GstBillFields> resolvingGst =
      gstFieldsFor(fields.gst, CustomerRepository(*database), gstSeries, fields.customerId, fields.customerGstin);
  GstBillFields gst = co_await std::move(resolvingGst);

  BillsCompanion bill = billRow(cart, fields, clock->now(), billNumber, gst);
  Task<BillWithItems> saving =
      database->transaction([database, bill = std::move(bill), lines = cart.items, staffName = fields.staffName,
                             quotationId = cart.activeQuotationId](Transaction tx) {
        return saveBill(std::move(tx), database, bill, lines, staffName, quotationId);
      });
  BillWithItems stored = co_await std::move(saving);

  // The bill is done: the stored counters follow on their own and never fail
  // the checkout.
  if (billNo) spawn(billNo->confirm());
  if (gst.invoiceNo) spawn(gst.invoiceNo->confirm());
  co_return stored;
}

}  // namespace

BillItem billItemOfLine(std::int64_t billId, const CartItem& line) {
  const Item& item = line.item;
  return {.billId = billId,
          .itemId = isCatalogueLine(line) ? std::optional(item.id) : std::nullopt,
          .itemName = item.name,
          .itemPrice = item.price,
          .taxPercent = item.taxPercent,
          .discountPercent = item.discountPercent,
          .discountAmount = item.discountAmount,
          .hsnCode = item.hsnCode,
          .quantity = line.quantity,
          .total = line.total().rupees(),
          .costPrice = item.costPrice,
          .stockQty = line.presetQuantity ? std::optional(*line.presetQuantity * line.quantity) : std::nullopt};
}

CheckoutBillWriter::CheckoutBillWriter(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<const BillNumberService> billNumbers,
                                       std::shared_ptr<const GstSeries> gstSeries)
    : database_(std::move(database)),
      clock_(std::move(clock)),
      billNumbers_(std::move(billNumbers)),
      gstSeries_(std::move(gstSeries)) {}

Task<std::optional<BillWithItems>> CheckoutBillWriter::writeBill(BillingState cart, CheckoutFields fields) const {
  return writeBillOf(database_, clock_, billNumbers_, gstSeries_, running_, std::move(cart), std::move(fields));
}

}  // namespace morvado
