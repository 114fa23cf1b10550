/*
 * Works out what a returned line is worth and records a return with its tax, credit-note number,
 * lines and stock movements. submitReturn turns away an empty list and opens one transaction;
 * writeReturn does the rest inside it, with the checks before the first write. The sold
 * quantities, tax and stock come from what was stored with the bill, so later catalogue changes do
 * not alter them; only a bill without sale movements falls back to the recipe.
 */
#include "features/billing/data/sales_return_service.h"

#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "domain/money.h"
#include "domain/stored_bill_lines.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/bill_with_items.h"
#include "features/inventory/data/stock_ledger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace morvado {

namespace {

// Far below any unit a shop sells in (a gram of a kilogram), far above the error of adding up reals.
constexpr double kQuantityTolerance = 1e-9;

// What `returned` of a line sold in `sold` takes of an amount of that line, rounded once.
Money partReturned(Money amount, double sold, double returned) {
  // Quantities become whole thousandths so the ratio is exact: 0.5 of 1.5 sold for ₹90 is 500 /
  // 1500, or ₹30. The smaller of the two is taken, so the part never exceeds the whole.
  const std::int64_t back = std::llround(std::min(returned, sold) * 1000);
  const std::int64_t bought = std::llround(sold * 1000);
  // A sold quantity that rounds to zero thousandths leaves nothing to divide by.
  if (bought <= 0) return Money();
  // A full return gives the amount itself, with no rounding step in between.
  if (back >= bought) return amount;
  return amount.timesRatio(back, bought);
}

// The bill line a returned line comes from: by its id, else the first of its item and name, else of its item.
std::optional<std::size_t> billLineOf(const std::vector<BillItem>& lines, const SalesReturnLineInput& returned) {
  // The first line of the same item under another name, used only when no line matches both item
  // and name.
  std::optional<std::size_t> ofItem;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // When a bill line id is given, only that id counts; an unknown id gives none and does not
    // fall back to the item.
    if (returned.billLineId != 0) {
      if (lines[i].id == returned.billLineId) return i;
      continue;
    }
    if (lines[i].itemId != returned.itemId) continue;
    if (lines[i].itemName == returned.itemName) return i;
    if (!ofItem) ofItem = i;
  }
  return ofItem;
}

// The returned lines' parts of the tax the bill stored, in proportion to the quantities, rounded once.
Money taxTakenBack(const BillWithItems& bill, const std::vector<SalesReturnLineInput>& lines) {
  // Each entry points at its bill line by position, which works because storedBillGst keeps its
  // shares in the order of the bill's lines. A returned line without a bill line adds no entry.
  std::vector<LineReturned> returned;
  for (const SalesReturnLineInput& line : lines) {
    if (const std::optional<std::size_t> sold = billLineOf(bill.items, line)) {
      returned.push_back({.line = *sold,
                          .returned = Quantity::clampedFromDouble(line.quantity),
                          .sold = Quantity::clampedFromDouble(bill.items[*sold].quantity)});
    }
  }
  return taxReturned(storedBillGst(bill.bill, bill.items, GstSupply::unknown), returned);
}

// One item's totals over the whole bill and the whole return, in the selling unit and in stock
// units. The name is only for the refusal message.
struct ItemQuantities {
  QString name;
  double sold = 0;
  double soldStock = 0;
  double returned = 0;
  double returnedStock = 0;
};

// Adds up per item before comparing, so several returned lines of one item are judged together:
// with 2 sold, returns of 1 and 1.5 make 2.5 and are refused. An item that is not on the bill has
// 0 sold.
void checkQuantities(const std::vector<BillItem>& billLines, const std::vector<SalesReturnLineInput>& lines) {
  std::map<std::int64_t, ItemQuantities> byItem;
  for (const BillItem& line : billLines) {
    // A bill line without a catalogue item adds to no item's sold total.
    if (!line.itemId) continue;
    ItemQuantities& item = byItem[*line.itemId];
    item.sold += line.quantity;
    item.soldStock += line.stockQty.value_or(line.quantity);
  }
  for (const SalesReturnLineInput& line : lines) {
    // Written as "not above zero" so that a NaN is refused too; a test for "zero or less" would
    // let it through.
    if (!(line.quantity > 0) || (line.stockQty && !(*line.stockQty > 0))) {
      throw SalesReturnRefused("Return quantities must be above zero");
    }
    ItemQuantities& item = byItem[line.itemId];
    if (item.name.isEmpty()) item.name = line.itemName;
    item.returned += line.quantity;
    item.returnedStock += line.stockQty.value_or(line.quantity);
  }
  for (const auto& [itemId, item] : byItem) {
    // Both units must fit. The tolerance absorbs the error of adding reals: 0.1 and 0.2 add up to
    // slightly more than 0.3.
    if (item.returned > item.sold + kQuantityTolerance || item.returnedStock > item.soldStock + kQuantityTolerance) {
      throw SalesReturnRefused(
          QStringLiteral("Cannot return more of %1 than the bill sold").arg(item.name).toStdString());
    }
  }
}

// The arguments of submitReturn bundled together, so they can be handed into the transaction as
// one value.
struct ReturnRecord {
  std::optional<GstNumberPlan> creditNotePlan;
  std::vector<SalesReturnLineInput> lines;
  std::int64_t originalBillId;
  QString paymentMode;
};

// Every check reads inside the transaction that writes, so two submits of one
// return never both pass.
Task<BillWithItems> checkReturnAllowed(Transaction tx, std::shared_ptr<AppDatabase> database, const ReturnRecord& record) {
  const auto& returns = database->salesReturns();
  Task<std::vector<SalesReturn>> readingReturns =
      tx.select(returns).where(returns.originalBillId.equals(record.originalBillId)).limit(1).get();
  const std::vector<SalesReturn> earlier = co_await std::move(readingReturns);
  // One earlier return is enough to refuse, even if it took back only part of the goods.
  if (!earlier.empty()) throw SalesReturnRefused("This bill already has a return");

  Task<std::optional<BillWithItems>> readingBill = readBillWithItems(tx, database, record.originalBillId);
  const std::optional<BillWithItems> bill = co_await std::move(readingBill);
  if (!bill) throw SalesReturnRefused("This bill was not found");
  if (bill->bill.status == QString::fromLatin1(kVoidedBillStatus)) {
    throw SalesReturnRefused("A voided bill cannot be returned");
  }
  checkQuantities(bill->items, record.lines);
  // The line totals come from the caller, so their sum is held against what the bill was paid, in
  // Money and without a tolerance.
  Money refund;
  for (const SalesReturnLineInput& line : record.lines) refund += Money::fromRupees(line.lineTotal);
  const Money paid = Money::fromRupees(bill->bill.totalAmount);
  if (refund > paid) {
    throw SalesReturnRefused(QStringLiteral("The refund of ₹%1 is more than the ₹%2 paid for this bill")
                                 .arg(refund.rupees(), 0, 'f', 2)
                                 .arg(paid.rupees(), 0, 'f', 2)
                                 .toStdString());
  }
  co_return std::move(*bill);
}

struct SaleMovement {
  std::int64_t itemId;
  double change;
  std::optional<QString> note;
};

// The bill's own stock movements: each catalogue line's, and its ingredients' noted "For <item>".
Task<std::vector<SaleMovement>> saleMovementsOf(Transaction tx, std::int64_t billId) {
  // The type has to be part of the condition: returns store their own id in ref_id, and that
  // number can equal a bill's id.
  Task<std::vector<QueryRow>> reading =
      tx.customSelect(QStringLiteral("SELECT item_id, change, note FROM stock_movements WHERE type = ? AND ref_id = ? "
                                     "ORDER BY id"),
                      {StockMovementType(StockMovementType::sale).storageCode(), billId})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  std::vector<SaleMovement> movements;
  for (const QueryRow& row : rows) {
    movements.push_back({.itemId = row.read<std::int64_t>(QStringLiteral("item_id")),
                         .change = row.read<double>(QStringLiteral("change")),
                         .note = row.read<std::optional<QString>>(QStringLiteral("note"))});
  }
  co_return movements;
}

// `share` of what the sale took for the line's item goes back, whatever the recipe says now. A bill
// with no movements of its own (written before they were kept) puts back by the recipe.
Task<void> putBackAsSold(Transaction tx, const std::vector<SaleMovement>& sold, std::int64_t returnId,
                         const SalesReturnLineInput& line, double share) {
  // The recipe path works from the line's stock quantity, or else its plain quantity, and does not
  // use share.
  if (sold.empty()) {
    Task<void> puttingBack = StockLedger::adjustWithRecipe(tx, {.itemId = line.itemId,
                                                                .delta = line.stockQty.value_or(line.quantity),
                                                                .type = StockMovementType::saleReturn,
                                                                .refId = returnId});
    co_await std::move(puttingBack);
    co_return;
  }
  // Ingredient movements are found by this exact text, so the returned line must carry the item
  // name under which the sale noted them.
  const QString ingredientNote = QStringLiteral("For ") + line.itemName;
  for (const SaleMovement& movement : sold) {
    // The item's own movement has no note. A noted movement of the same item was taken as an
    // ingredient of something else and must not go back with this line.
    const bool own = movement.itemId == line.itemId && !movement.note;
    if (!own && movement.note != ingredientNote) continue;
    // The sign is turned round: a sale movement of -3 with a share of 0.5 puts back 1.5.
    Task<std::optional<double>> puttingBack = StockLedger::adjust(tx, {.itemId = movement.itemId,
                                                                      .delta = -movement.change * share,
                                                                      .type = StockMovementType::saleReturn,
                                                                      .refId = returnId});
    co_await std::move(puttingBack);
  }
}

// Sums all lines of the item because putBackAsSold goes through all of the item's movements. With
// lines of 2 and 3 sold, returning 2 is a share of 0.4; the movements of -2 and -3 then give back
// 0.8 and 1.2, which is 2.
double soldStockOf(const std::vector<BillItem>& billLines, std::int64_t itemId) {
  double sold = 0;
  for (const BillItem& line : billLines) {
    if (line.itemId == itemId) sold += line.stockQty.value_or(line.quantity);
  }
  return sold;
}

// The order matters: checks first, then the credit-note number, then the header, whose id the
// lines and stock movements need.
Task<std::int64_t> writeReturn(Transaction tx, std::shared_ptr<AppDatabase> database, ReturnRecord record) {
  Task<BillWithItems> checking = checkReturnAllowed(tx, database, record);
  const BillWithItems bill = co_await std::move(checking);

  Money refundTotal;
  for (const SalesReturnLineInput& line : record.lines) refundTotal += Money::fromRupees(line.lineTotal);
  std::optional<QString> creditNoteNo;
  // Drawn after the checks, so a refused return never gets as far as taking a number. Without a
  // plan the return is stored with none.
  if (record.creditNotePlan) {
    Task<QString> drawing = GstSeries::drawIn(tx, *record.creditNotePlan);
    creditNoteNo = co_await std::move(drawing);
  }
  SalesReturnsCompanion header =
      SalesReturnsCompanion::insert(refundTotal.rupees(), {.originalBillId = record.originalBillId,
                                                              .refundTax = taxTakenBack(bill, record.lines).rupees(),
                                                              .paymentMode = record.paymentMode,
                                                              .creditNoteNo = creditNoteNo});
  Task<std::int64_t> insertingHeader = tx.insert(database->salesReturns(), std::move(header));
  const std::int64_t returnId = co_await std::move(insertingHeader);

  // Read once for all lines; the movements added in the loop are of the return type and do not
  // belong to this list.
  Task<std::vector<SaleMovement>> readingSold = saleMovementsOf(tx, record.originalBillId);
  const std::vector<SaleMovement> sold = co_await std::move(readingSold);
  for (const SalesReturnLineInput& line : record.lines) {
    SalesReturnItemsCompanion item =
        SalesReturnItemsCompanion::insert(returnId, line.itemId, line.itemName, line.quantity, line.lineTotal,
                                          {.hsnCode = line.hsnCode, .taxPercent = line.taxPercent});
    Task<std::int64_t> insertingItem = tx.insert(database->salesReturnItems(), std::move(item));
    co_await std::move(insertingItem);
    const double soldStock = soldStockOf(bill.items, line.itemId);
    // Nothing sold in stock units gives a share of 0 instead of a division by zero. The cap at 1
    // matters because checkQuantities lets a return exceed the sale by its tolerance.
    const double share = soldStock > 0 ? std::min(line.stockQty.value_or(line.quantity) / soldStock, 1.0) : 0.0;
    Task<void> puttingBack = putBackAsSold(tx, sold, returnId, line, share);
    co_await std::move(puttingBack);
  }
  co_return returnId;
}

}  // namespace

// Finds the line's position in the bill, takes that line's share of the amount paid, and cuts it
// down to the returned quantity. If the share is ₹90 for 2 sold, returning 1 refunds ₹45.
double SalesReturnService::refundForLine(const Bill& bill, const std::vector<BillItem>& billLines, const BillItem& line,
                                         double qty) {
  const double sold = line.quantity;
  if (sold <= 0 || qty <= 0) return 0;
  // The size of the list stands for "not found yet".
  std::size_t index = billLines.size();
  for (std::size_t i = 0; i < billLines.size(); ++i) {
    // The line itself, else the first of its id.
    if (&billLines[i] == &line || (index == billLines.size() && billLines[i].id == line.id)) index = i;
  }
  if (index == billLines.size()) return 0;
  // Each line's part of what was paid, the parts adding up to it exactly.
  const Money paid = storedBillGst(bill, billLines, GstSupply::unknown).lines[index].total;
  // A share below zero counts as zero, so a refund is never negative.
  return partReturned(max(paid, Money()), sold, qty).rupees();
}

// Read outside the transaction that records a return, so the answer can be out of date by then;
// checkReturnAllowed asks again inside it.
Task<bool> SalesReturnService::hasReturnForBill(std::shared_ptr<AppDatabase> database, std::int64_t billId) {
  const auto& returns = database->salesReturns();
  Task<std::vector<SalesReturn>> reading =
      database->select(returns).where(returns.originalBillId.equals(billId)).limit(1).get();
  const std::vector<SalesReturn> found = co_await std::move(reading);
  co_return !found.empty();
}

Task<std::int64_t> SalesReturnService::submitReturn(std::shared_ptr<AppDatabase> database,
                                                    std::optional<GstNumberPlan> creditNotePlan,
                                                    std::vector<SalesReturnLineInput> lines,
                                                    std::int64_t originalBillId, QString paymentMode) {
  if (lines.empty()) throw std::invalid_argument("At least one return line is required");
  ReturnRecord record{.creditNotePlan = std::move(creditNotePlan),
                      .lines = std::move(lines),
                      .originalBillId = originalBillId,
                      .paymentMode = std::move(paymentMode)};
  // The lambda holds its own copies and writeReturn takes its parameters by value, so the
  // coroutine does not depend on this function's locals or on the lambda staying alive.
  Task<std::int64_t> writing = database->transaction(
      [database, record](Transaction tx) { return writeReturn(std::move(tx), database, record); });
  co_return co_await std::move(writing);
}

}  // namespace morvado
