#include "features/billing/data/sales_return_service.h"

#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/utils/money.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/bill_with_items.h"
#include "features/inventory/data/stock_ledger.h"

#include <algorithm>
#include <map>
#include <utility>

namespace morvado {

namespace {

// Far below any unit a shop sells in (a gram of a kilogram), far above the error of adding up reals.
constexpr double kQuantityTolerance = 1e-9;

// The tax inside gross amounts, each taken out at its own rate.
double taxInside(const std::vector<SalesReturnLineInput>& lines) {
  double tax = 0;
  for (const SalesReturnLineInput& line : lines) {
    if (line.taxPercent > 0) tax += line.lineTotal - line.lineTotal / (line.taxPercent / 100 + 1);
  }
  return tax;
}

struct ItemQuantities {
  QString name;
  double sold = 0;
  double soldStock = 0;
  double returned = 0;
  double returnedStock = 0;
};

void checkQuantities(const std::vector<BillItem>& billLines, const std::vector<SalesReturnLineInput>& lines) {
  std::map<std::int64_t, ItemQuantities> byItem;
  for (const BillItem& line : billLines) {
    if (!line.itemId) continue;
    ItemQuantities& item = byItem[*line.itemId];
    item.sold += line.quantity;
    item.soldStock += line.stockQty.value_or(line.quantity);
  }
  for (const SalesReturnLineInput& line : lines) {
    if (!(line.quantity > 0) || (line.stockQty && !(*line.stockQty > 0))) {
      throw SalesReturnRefused("Return quantities must be above zero");
    }
    ItemQuantities& item = byItem[line.itemId];
    if (item.name.isEmpty()) item.name = line.itemName;
    item.returned += line.quantity;
    item.returnedStock += line.stockQty.value_or(line.quantity);
  }
  for (const auto& [itemId, item] : byItem) {
    if (item.returned > item.sold + kQuantityTolerance || item.returnedStock > item.soldStock + kQuantityTolerance) {
      throw SalesReturnRefused(
          QStringLiteral("Cannot return more of %1 than the bill sold").arg(item.name).toStdString());
    }
  }
}

struct ReturnRecord {
  std::optional<QString> creditNoteNo;
  std::vector<SalesReturnLineInput> lines;
  std::int64_t originalBillId;
  QString paymentMode;
};

// Every check reads inside the transaction that writes, so two submits of one
// return never both pass.
Task<void> checkReturnAllowed(Transaction tx, std::shared_ptr<AppDatabase> database, const ReturnRecord& record) {
  const auto& returns = database->salesReturns();
  Task<std::vector<SalesReturn>> readingReturns =
      tx.select(returns).where(returns.originalBillId.equals(record.originalBillId)).limit(1).get();
  const std::vector<SalesReturn> earlier = co_await std::move(readingReturns);
  if (!earlier.empty()) throw SalesReturnRefused("This bill already has a return");

  Task<std::optional<BillWithItems>> readingBill = readBillWithItems(tx, database, record.originalBillId);
  const std::optional<BillWithItems> bill = co_await std::move(readingBill);
  if (!bill) throw SalesReturnRefused("This bill was not found");
  if (bill->bill.status == QString::fromLatin1(kVoidedBillStatus)) {
    throw SalesReturnRefused("A voided bill cannot be returned");
  }
  checkQuantities(bill->items, record.lines);
}

Task<std::int64_t> writeReturn(Transaction tx, std::shared_ptr<AppDatabase> database, ReturnRecord record) {
  Task<void> checking = checkReturnAllowed(tx, database, record);
  co_await std::move(checking);

  double refundTotal = 0;
  for (const SalesReturnLineInput& line : record.lines) refundTotal += line.lineTotal;
  SalesReturnsCompanion header =
      SalesReturnsCompanion::insert(roundMoney(refundTotal), {.originalBillId = record.originalBillId,
                                                              .refundTax = roundMoney(taxInside(record.lines)),
                                                              .paymentMode = record.paymentMode,
                                                              .creditNoteNo = record.creditNoteNo});
  Task<std::int64_t> insertingHeader = tx.insert(database->salesReturns(), std::move(header));
  const std::int64_t returnId = co_await std::move(insertingHeader);

  for (const SalesReturnLineInput& line : record.lines) {
    SalesReturnItemsCompanion item =
        SalesReturnItemsCompanion::insert(returnId, line.itemId, line.itemName, line.quantity, line.lineTotal,
                                          {.hsnCode = line.hsnCode, .taxPercent = line.taxPercent});
    Task<std::int64_t> insertingItem = tx.insert(database->salesReturnItems(), std::move(item));
    co_await std::move(insertingItem);
    Task<void> puttingBack = StockLedger::adjustWithRecipe(tx, {.itemId = line.itemId,
                                                                .delta = line.stockQty.value_or(line.quantity),
                                                                .type = StockMovementType::saleReturn,
                                                                .refId = returnId});
    co_await std::move(puttingBack);
  }
  co_return returnId;
}

}  // namespace

double SalesReturnService::refundForLine(const Bill& bill, const std::vector<BillItem>& billLines, const BillItem& line,
                                         double qty) {
  const double sold = line.quantity;
  if (sold <= 0 || qty <= 0) return 0;
  double linesSum = 0;
  for (const BillItem& billLine : billLines) linesSum += billLine.total;
  const double ratio = linesSum > 0 ? std::min(bill.totalAmount / linesSum, 1.0) : 1.0;
  return roundMoney(line.total * (qty / sold) * ratio);
}

Task<bool> SalesReturnService::hasReturnForBill(std::shared_ptr<AppDatabase> database, std::int64_t billId) {
  const auto& returns = database->salesReturns();
  Task<std::vector<SalesReturn>> reading =
      database->select(returns).where(returns.originalBillId.equals(billId)).limit(1).get();
  const std::vector<SalesReturn> found = co_await std::move(reading);
  co_return !found.empty();
}

Task<std::int64_t> SalesReturnService::submitReturn(std::shared_ptr<AppDatabase> database,
                                                    std::optional<QString> creditNoteNo,
                                                    std::vector<SalesReturnLineInput> lines,
                                                    std::int64_t originalBillId, QString paymentMode) {
  if (lines.empty()) throw std::invalid_argument("At least one return line is required");
  ReturnRecord record{.creditNoteNo = std::move(creditNoteNo),
                      .lines = std::move(lines),
                      .originalBillId = originalBillId,
                      .paymentMode = std::move(paymentMode)};
  Task<std::int64_t> writing = database->transaction(
      [database, record](Transaction tx) { return writeReturn(std::move(tx), database, record); });
  co_return co_await std::move(writing);
}

}  // namespace morvado
