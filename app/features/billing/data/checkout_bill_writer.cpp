/*
 * Turns a cart and its checkout fields into a stored bill. The input is checked, and the number
 * plans and GST fields are resolved, before the transaction opens. Inside it, saveBill checks the
 * items and the table's order, draws the numbers, inserts the bill and its lines, moves stock,
 * clears the table and reads the bill back. A refusal is thrown as CheckoutRefused, also from
 * within the transaction. A shared running flag admits one checkout at a time; a call made
 * meanwhile gets an empty result, not an error.
 */
#include "features/billing/data/checkout_bill_writer.h"

#include "core/database/batch.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/held_bills_table.h"
#include "domain/amount_checks.h"
#include "domain/gst_identification_number.h"
#include "features/billing/data/checkout_estimate_hook.h"
#include "features/billing/data/checkout_table_hook.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/shifts/data/shift_service.h"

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
  // A copy would clear the flag as soon as either object was destroyed, while the checkout was
  // still running.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
  ~RunningMark() { *running_ = false; }

 private:
  // Shared ownership keeps the flag valid for the destructor even if the writer is gone by then.
  std::shared_ptr<bool> running_;
};

bool isCatalogueLine(const CartItem& line) { return line.item.id >= 1; }

// A name longer than this is a paste gone wrong, not an item.
constexpr int kMaxLineNameLength = 200;

// Turns the optional fault text of the amount checks into an exception, so a run of checks stops
// at the first fault.
void refuseFault(const std::optional<QString>& fault) {
  if (fault) throw CheckoutRefused(fault->toStdString());
}

// A line's values as the register keeps them, refused with their sentence, never brought into range nor rounded:
// a row that keeps more decimals than its bill was priced with would say another amount than the bill.
void checkLineValues(const CartItem& line) {
  const Item& item = line.item;
  if (item.name.size() > kMaxLineNameLength) {
    throw CheckoutRefused(QStringLiteral("An item name can have at most %1 characters").arg(kMaxLineNameLength).toStdString());
  }
  // No pack size is fine; one that is given must be finite and above zero, because it multiplies
  // the quantity taken from stock.
  const bool goodPreset = !line.presetQuantity || (std::isfinite(*line.presetQuantity) && *line.presetQuantity > 0);
  // Written as !(quantity > 0) so that NaN is refused as well; quantity <= 0 is false for NaN.
  if (!(line.quantity > 0) || !goodPreset) {
    throw CheckoutRefused(QStringLiteral("The quantity of %1 must be above zero").arg(item.name).toStdString());
  }
  const QString& name = item.name;
  refuseFault(quantityFault(line.quantity, QStringLiteral("The quantity of ") + name));
  if (line.presetQuantity) {
    refuseFault(quantityFault(*line.presetQuantity, QStringLiteral("The pack size of ") + name));
  }
  refuseFault(priceFault(item.price, QStringLiteral("The price of ") + name));
  refuseFault(percentFault(item.taxPercent, QStringLiteral("The tax rate of ") + name));
  refuseFault(percentFault(item.discountPercent, QStringLiteral("The discount rate of ") + name));
  refuseFault(priceFault(item.discountAmount, QStringLiteral("The discount of ") + name));
}

void checkInput(const BillingState& cart, const CheckoutFields& fields) {
  if (cart.items.empty()) throw CheckoutRefused("The cart is empty");
  // Lines are checked before itemsTotal is used below, because pricing clamps out-of-range values
  // and would hide them in the total.
  for (const CartItem& line : cart.items) checkLineValues(line);
  if (cart.discount.isNegative()) throw CheckoutRefused("The discount cannot be below zero");
  // totals() would clamp silently: a discount of 120 on items worth 100 would be applied as 100.
  // It is refused here so that the bill never differs from what was entered. A negative items
  // total counts as 0.
  if (cart.discount > max(cart.itemsTotal(), Money())) {
    throw CheckoutRefused("The discount is more than the bill's items total");
  }
  // A prefix chosen before its length was checked still heads numbers as far as they fit.
  if (fields.gst.invoicingEnabled) {
    if (const std::optional<QString> problem = gstPrefixCharacterProblem(fields.gst.invoicePrefix)) {
      throw CheckoutRefused(problem->toStdString());
    }
  }
  if (fields.customerGstin && !isValidGstin(fields.customerGstin)) {
    throw CheckoutRefused(QStringLiteral("%1 is not a valid GSTIN").arg(fields.customerGstin->trimmed()).toStdString());
  }
}

// Points are kept only on a bill with a customer, and a count below 1 is stored as null, not as 0.
std::optional<std::int64_t> storedPoints(const CheckoutFields& fields, std::int64_t points) {
  if (!fields.customerId || points < 1) return std::nullopt;
  return points;
}

// Leaves the bill number and invoice number unset, because saveBill fills them in within the
// transaction, where it may also replace shiftId. The stored discount is totalDiscount, so it
// covers line discounts as well as the bill discount.
BillsCompanion billRow(const BillingState& cart, const CheckoutFields& fields, const QDateTime& now,
                       const GstBillFields& gst) {
  const CartTotals totals = cart.totals();
  return BillsCompanion::insert(totals.total.rupees(), fields.paymentMode,
                                {.billDateTime = now,
                                 .taxAmount = totals.taxAmount.rupees(),
                                 .discountAmount = totals.totalDiscount.rupees(),
                                 .customerName = fields.customerName,
                                 .customerPhone = fields.customerPhone,
                                 .customerId = fields.customerId,
                                 .staffId = fields.staffId,
                                 .staffName = fields.staffName,
                                 .shiftId = fields.shiftId,
                                 .orderType = orderTypeStorage(cart.orderType),
                                 .tableLabel = fields.tableLabel,
                                 .loyaltyPointsEarned = storedPoints(fields, fields.pointsEarned),
                                 .loyaltyPointsRedeemed = storedPoints(fields, fields.pointsRedeemed),
                                 .customerGstin = gst.customerGstin,
                                 .placeOfSupply = gst.placeOfSupply,
                                 .customerAddress = gst.customerAddress});
}

BillItemsCompanion insertOf(const BillItem& row) {
  return BillItemsCompanion::insert(row.billId, row.itemName, row.itemPrice, row.taxPercent, row.quantity, row.total,
                                    {.itemId = row.itemId,
                                     .discountPercent = row.discountPercent,
                                     .discountAmount = row.discountAmount,
                                     .hsnCode = row.hsnCode,
                                     .costPrice = row.costPrice,
                                     .stockQty = row.stockQty,
                                     .sellUnit = row.sellUnit});
}

// Inside the transaction, so an item deleted while the cart was open is seen.
Task<void> checkItemsExist(Transaction tx, const std::vector<CartItem>& lines) {
  // A set, so an item that appears on several lines is asked for once.
  std::set<std::int64_t> wanted;
  for (const CartItem& line : lines) {
    if (isCatalogueLine(line)) wanted.insert(line.item.id);
  }
  // A cart of typed lines alone has nothing to look up.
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
  // Erasing the ids that were found leaves the missing ones: with 3 and 7 wanted and only 3
  // returned, 7 remains and the first line holding item 7 is named in the refusal.
  for (const QueryRow& row : rows) wanted.erase(row.read<std::int64_t>(QStringLiteral("id")));
  if (wanted.empty()) co_return;
  for (const CartItem& line : lines) {
    if (line.item.id == *wanted.begin()) {
      throw CheckoutRefused(QStringLiteral("%1 is no longer in the catalogue").arg(line.item.name).toStdString());
    }
  }
}

// What the bill's transaction needs besides the row and its lines.
struct BillNumbering {
  BillNumberPlan billNumbers;
  // When set, this number goes on the bill and none is drawn from billNumbers.
  std::optional<std::int64_t> reservedBillNumber;
  // Empty when the bill gets no invoice number.
  std::optional<GstNumberPlan> invoice;
};

struct TableOrder {
  std::optional<QString> tableId;
  std::optional<std::int64_t> orderId;
};

// The held order is still there (no other checkout billed it), and no stored
// bill carries the number it reserved.
Task<void> checkTableOrder(Transaction tx, std::shared_ptr<AppDatabase> database, TableOrder table,
                           std::optional<std::int64_t> reservedBillNumber) {
  if (!table.orderId && !reservedBillNumber) co_return;
  const HeldBillsTable& heldBills = database->heldBills();
  Task<std::optional<HeldBill>> reading =
      tx.select(heldBills).where(heldBills.id.equals(table.orderId.value_or(0))).getSingleOrNull();
  const std::optional<HeldBill> order = co_await std::move(reading);
  if (table.orderId && !order) throw CheckoutRefused("This table's order has already been billed");
  if (!reservedBillNumber) co_return;
  // In daily numbering a number comes again on other days: only the bills of the reservation's day count.
  QString sameDay;
  std::vector<SqlValue> arguments{*reservedBillNumber};
  // Without a held order there is no day to narrow the search to, so a bill of any day with this
  // number counts as a clash.
  if (order) {
    // heldAt stands in when no reservation time was kept. The range is half open: it starts with
    // the reservation's day and stops just before the next one. addDays(1).startOfDay() is used
    // because a day with a clock change does not last 24 hours.
    const QDate reserved = order->billNumberReservedAt.value_or(order->heldAt).date();
    sameDay = QStringLiteral(" AND bill_date_time >= ? AND bill_date_time < ?");
    arguments.insert(arguments.end(), {reserved.startOfDay().toSecsSinceEpoch(),
                                       reserved.addDays(1).startOfDay().toSecsSinceEpoch()});
  }
  // The same condition is applied to bills and to archived_bills, so its values are bound twice in
  // order: number, from, to, number, from, to. The copy is needed because a vector cannot insert a
  // range of its own elements.
  const std::vector<SqlValue> once = arguments;
  arguments.insert(arguments.end(), once.begin(), once.end());
  Task<std::vector<QueryRow>> finding =
      tx.customSelect(QStringLiteral("SELECT 1 AS found FROM bills WHERE bill_number = ?") + sameDay +
                          QStringLiteral(" UNION ALL SELECT 1 FROM archived_bills WHERE bill_number = ?") + sameDay +
                          QStringLiteral(" LIMIT 1"),
                      arguments)
          .get();
  const std::vector<QueryRow> found = co_await std::move(finding);
  if (!found.empty()) {
    throw CheckoutRefused(
        QStringLiteral("Bill #%1 has already been paid; this table's order was billed").arg(*reservedBillNumber).toStdString());
  }
}

// Parameters are taken by value because the coroutine still uses them after it suspends. The
// helpers that take lines by reference are awaited here, so the vector in this frame outlives
// them.
Task<BillWithItems> saveBill(Transaction tx, std::shared_ptr<AppDatabase> database, BillsCompanion bill,
                             std::vector<CartItem> lines, std::optional<QString> staffName,
                             std::optional<std::int64_t> quotationId, BillNumbering numbering, TableOrder table,
                             bool onOpenShift) {
  Task<void> checking = checkItemsExist(tx, lines);
  co_await std::move(checking);
  // Reading the shift inside the transaction ties the bill to the shift that is open when it is
  // written; with none open, shiftId becomes null.
  if (onOpenShift) {
    Task<std::optional<Shift>> readingShift = openShiftIn(tx);
    const std::optional<Shift> shift = co_await std::move(readingShift);
    bill.shiftId = shift ? std::optional(shift->id) : std::nullopt;
  }
  Task<void> checkingTable = checkTableOrder(tx, database, table, numbering.reservedBillNumber);
  co_await std::move(checkingTable);

  // Drawn here, from what is stored, under the write lock: no other register or
  // process can take the same number before this bill commits.
  if (numbering.reservedBillNumber) {
    bill.billNumber = numbering.reservedBillNumber;
  } else {
    Task<std::int64_t> drawing = BillNumberService::drawIn(tx, numbering.billNumbers);
    bill.billNumber = std::optional<std::int64_t>(co_await std::move(drawing));
  }
  if (numbering.invoice) {
    Task<QString> drawing = GstSeries::drawIn(tx, *numbering.invoice);
    // Callers get one refusal type for a rejected invoice number too; other exceptions pass
    // through unchanged.
    try {
      bill.invoiceNo = std::optional<QString>(co_await std::move(drawing));
    } catch (const GstNumberRefused& refused) {
      throw CheckoutRefused(refused.what());
    }
  }

  // The bill goes in before the rest because its lines, the estimate, the stock changes and the
  // table's KOTs all refer to billId.
  Task<std::int64_t> insertingBill = tx.insert(database->bills(), std::move(bill));
  const std::int64_t billId = co_await std::move(insertingBill);
  if (quotationId) {
    Task<void> marking = checkoutEstimateHook.markBilled(tx, database, *quotationId, billId);
    co_await std::move(marking);
  }
  std::vector<BillItemsCompanion> rows;
  std::vector<StockChange> sold;
  rows.reserve(lines.size());
  for (const CartItem& line : lines) {
    // Added before the skip below, so typed lines still appear on the bill.
    rows.push_back(insertOf(billItemOfLine(billId, line)));
    if (!isCatalogueLine(line)) continue;  // a typed line moves no stock
    // Sales lower stock, hence the minus sign: 3 packs of 6 give -(3 x 6) = -18, and a line
    // without a preset uses a factor of 1.
    sold.push_back({.itemId = line.item.id,
                    .delta = -(line.quantity * line.presetQuantity.value_or(1)),
                    .type = StockMovementType::sale,
                    .refId = billId,
                    .staffName = staffName});
  }
  // The lambda refers to rows in this frame, so the batch has to be awaited before rows goes out
  // of scope.
  Task<void> writingLines =
      tx.batch([&rows, &billItems = database->billItems()](Batch& batch) { batch.insertAll(billItems, rows); });
  co_await std::move(writingLines);
  Task<void> moving = StockLedger::adjustAllWithRecipes(tx, std::move(sold));
  co_await std::move(moving);
  if (table.tableId) {
    const HeldBillsTable& heldBills = database->heldBills();
    // Deletes by table, not by order id, so every held row of this table goes.
    Task<int> clearing = tx.deleteWhere(heldBills, heldBills.tableId.equals(*table.tableId));
    co_await std::move(clearing);
    Task<void> billingKots = checkoutTableHook.billTableKots(database, tx, *table.tableId, billId);
    co_await std::move(billingKots);
  }
  const auto& bills = database->bills();
  const auto& billItems = database->billItems();
  BillWithItems stored;
  // The result is read from the tables, so the caller gets the stored rows with their ids, not the
  // values held in memory.
  Task<Bill> readingBill = tx.select(bills).where(bills.id.equals(billId)).getSingle();
  stored.bill = co_await std::move(readingBill);
  // Written in cart order, so their ids follow it.
  Task<std::vector<BillItem>> readingLines =
      tx.select(billItems).where(billItems.billId.equals(billId)).orderBy({billItems.id.asc()}).get();
  stored.items = co_await std::move(readingLines);
  co_return stored;
}

// A free coroutine that takes what it needs by value: its frame owns the services and the flag, so
// it does not depend on the CheckoutBillWriter staying alive.
Task<std::optional<BillWithItems>> writeBillOf(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                                               std::shared_ptr<const BillNumberService> billNumbers,
                                               std::shared_ptr<const GstSeries> gstSeries,
                                               std::shared_ptr<bool> running, BillingState cart,
                                               CheckoutFields fields) {
  // There is no suspension between this test and the mark, so another checkout on the same thread
  // cannot slip in between them.
  if (*running) co_return std::nullopt;
  const RunningMark mark(running);
  checkInput(cart, fields);

  // The plan only says how to number; the number itself is drawn later, in saveBill.
  Task<BillNumberPlan> planning = billNumbers->plan();
  BillNumbering numbering{.billNumbers = co_await std::move(planning), .reservedBillNumber = fields.reservedBillNumber};
  Task<GstBillFields> resolvingGst =
      gstFieldsFor(fields.gst, CustomerRepository(*database), gstSeries, fields.customerId, fields.customerGstin);
  GstBillFields gst = co_await std::move(resolvingGst);
  numbering.invoice = gst.invoicePlan;

  // The bill's time is taken before the transaction opens, so waiting for the database does not
  // shift it.
  BillsCompanion bill = billRow(cart, fields, clock->now(), gst);
  // A shiftId given in the fields wins: the open shift is looked up only when onOpenShift is set
  // and no shift was named.
  Task<BillWithItems> saving = database->transaction(
      [database, bill = std::move(bill), lines = cart.items, staffName = fields.staffName,
       quotationId = cart.activeQuotationId, numbering,
       table = TableOrder{.tableId = fields.tableId, .orderId = fields.tableOrderId},
       onOpenShift = fields.onOpenShift && !fields.shiftId](Transaction tx) {
        // The captures are copied into saveBill's parameters, so the coroutine does not rely on
        // this lambda once it has started.
        return saveBill(std::move(tx), database, bill, lines, staffName, quotationId, numbering, table, onOpenShift);
      });
  co_return co_await std::move(saving);
}

}  // namespace

// Prepares the row for one line. A typed line gets no itemId, and a blank sell unit becomes null.
// The total is the line's own, before any bill discount. stockQty is filled only for a preset: 2
// packs of 6 store 12, while a plain line stores null.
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
          .stockQty = line.presetQuantity ? std::optional(*line.presetQuantity * line.quantity) : std::nullopt,
          .sellUnit = item.sellUnit.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(item.sellUnit)};
}

CheckoutBillWriter::CheckoutBillWriter(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<const BillNumberService> billNumbers,
                                       std::shared_ptr<const GstSeries> gstSeries)
    : database_(std::move(database)),
      clock_(std::move(clock)),
      billNumbers_(std::move(billNumbers)),
      gstSeries_(std::move(gstSeries)) {}

// Not a coroutine itself: it hands over copies of the shared pointers at the call. Passing
// running_ is what makes calls on the same writer exclude each other.
Task<std::optional<BillWithItems>> CheckoutBillWriter::writeBill(BillingState cart, CheckoutFields fields) const {
  return writeBillOf(database_, clock_, billNumbers_, gstSeries_, running_, std::move(cart), std::move(fields));
}

// A change in the database, bill number or GST series provider builds a new writer; the clock is
// only read, so it does not.
const Provider<std::shared_ptr<CheckoutBillWriter>> checkoutBillWriterProvider{
    "checkoutBillWriterProvider", [](Ref& ref) {
      return std::make_shared<CheckoutBillWriter>(ref.watch(appDatabaseProvider), ref.read(clockProvider),
                                                  ref.watch(billNumberServiceProvider), ref.watch(gstSeriesProvider));
    }};

}  // namespace morvado
