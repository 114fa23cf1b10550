// A register database of sales for the report and GST tests: bills written straight into the live or the archive
// tables (ids given, so a bill keeps its id as archiving keeps it), returns, expenses, and days of a fixed zone.
//
//   class DailySalesTest : public SalesDatabaseTest {};
//   addSale({.at = at(10, 23, 59), .lines = {{.name = "Tea", .total = 40}}, .archived = true});
#pragma once

#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "domain/gst_identification_number.h"
#include "domain/money.h"
#include "support/register_database.h"

#include <QTimeZone>

#include <numeric>
#include <optional>
#include <vector>

namespace morvado {

// Amounts in a failure message as rupees and paise.
inline void PrintTo(const Money& money, std::ostream* out) { *out << money.decimalText(); }

namespace testing {

inline Money rupees(const char* text) { return *Money::parse(text); }

// A GSTIN of the state with a correct check character.
inline QString gstinOf(const char* firstFourteen) {
  const QString head = QString::fromLatin1(firstFourteen);
  return head + gstinCheckCharacter(head);
}

struct SaleLine {
  QString name = QStringLiteral("Item");
  double quantity = 1;
  double total = 0;
  double taxPercent = 0;
  std::optional<QString> hsn{};
  std::optional<std::int64_t> itemId{};
  std::optional<double> cost{};
  std::optional<double> stockQty{};
  double discountPercent = 0;
  double discountAmount = 0;
  std::optional<double> price{};  // the total over the quantity unless given
  std::optional<QString> sellUnit{};  // none: stored before bills kept the unit sold
};

struct Sale {
  QDateTime at;
  std::vector<SaleLine> lines{};
  std::optional<double> total{};  // the sum of the lines unless given
  double tax = 0;
  QString paymentMode = QStringLiteral("Cash");
  bool archived = false;
  bool voided = false;
  bool modified = false;
  std::optional<QString> gstin{};
  std::optional<QString> placeOfSupply{};
  std::optional<QString> invoiceNo{};
  std::optional<std::int64_t> billNumber{};
  std::optional<QString> customerName{};
  std::optional<QString> tableLabel{};
};

struct ReturnLine {
  QString name = QStringLiteral("Item");
  double quantity = 1;
  double total = 0;
  double taxPercent = 0;
  std::optional<QString> hsn{};
  std::int64_t itemId = 0;
};

struct SaleReturn {
  QDateTime at;
  std::optional<std::int64_t> billId{};
  std::vector<ReturnLine> lines{};
  std::optional<double> refund{};  // the sum of the lines unless given
  double refundTax = 0;
  std::optional<QString> creditNoteNo{};
};

class SalesDatabaseTest : public RegisterDatabaseTest {
 protected:
  // India keeps one offset all year; London has days of 23 and 25 hours.
  const QTimeZone india{"Asia/Kolkata"};
  const QTimeZone london{"Europe/London"};

  QDateTime at(int day, int hour, int minute = 0, int month = 3, int year = 2025) const {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), india);
  }

  std::int64_t addSale(const Sale& sale) {
    if (sale.archived) return writeSale(sale, db->archivedBills(), db->archivedBillItems());
    return writeSale(sale, db->bills(), db->billItems());
  }

  std::int64_t addReturn(const SaleReturn& given) {
    double sum = 0;
    for (const ReturnLine& line : given.lines) sum += line.total;
    const std::int64_t id =
        await(db->insert(db->salesReturns(), SalesReturnsCompanion::insert(given.refund.value_or(sum),
                                                                           {.returnDateTime = given.at,
                                                                            .originalBillId = given.billId,
                                                                            .refundTax = given.refundTax,
                                                                            .creditNoteNo = given.creditNoteNo})));
    for (const ReturnLine& line : given.lines) {
      await(db->insert(db->salesReturnItems(),
                       SalesReturnItemsCompanion::insert(id, line.itemId, line.name, line.quantity, line.total,
                                                         {.hsnCode = line.hsn, .taxPercent = line.taxPercent})));
    }
    return id;
  }

  void addExpense(const QDateTime& when, double amount, bool recurring = false) {
    await(db->insert(db->expenses(), ExpensesCompanion::insert(QStringLiteral("Rent"), amount,
                                                               {.expenseDate = when, .isRecurring = recurring})));
  }

  // Moves a live bill and its lines into the archive, as the archiving run does.
  void archive(std::int64_t billId) const {
    const QString id = QString::number(billId);
    exec(QStringLiteral("INSERT INTO archived_bills SELECT * FROM bills WHERE id = ") + id);
    exec(QStringLiteral("INSERT INTO archived_bill_items SELECT * FROM bill_items WHERE bill_id = ") + id);
    exec(QStringLiteral("DELETE FROM bill_items WHERE bill_id = ") + id);
    exec(QStringLiteral("DELETE FROM bills WHERE id = ") + id);
  }

 private:
  // The live and the archive tables have the same columns.
  template <class Bills, class Lines>
  std::int64_t writeSale(const Sale& sale, const Bills& bills, const Lines& lines) {
    const std::int64_t id = ++lastBillId_;
    double sum = 0;
    for (const SaleLine& line : sale.lines) sum += line.total;
    await(db->insert(bills, typename Bills::Companion{
                                .id = id,
                                .billDateTime = sale.at,
                                .totalAmount = sale.total.value_or(sum),
                                .taxAmount = sale.tax,
                                .paymentMode = sale.paymentMode,
                                .customerName = sale.customerName,
                                .isModified = sale.modified,
                                .billNumber = sale.billNumber,
                                .status = sale.voided ? std::optional<QString>(QStringLiteral("voided")) : std::nullopt,
                                .tableLabel = sale.tableLabel,
                                .customerGstin = sale.gstin,
                                .placeOfSupply = sale.placeOfSupply,
                                .invoiceNo = sale.invoiceNo}));
    for (const SaleLine& line : sale.lines) {
      await(db->insert(lines, typename Lines::Companion{
                                  .id = ++lastLineId_,
                                  .billId = id,
                                  .itemId = line.itemId,
                                  .itemName = line.name,
                                  .itemPrice = line.price.value_or(line.quantity == 0 ? 0 : line.total / line.quantity),
                                  .taxPercent = line.taxPercent,
                                  .discountPercent = line.discountPercent,
                                  .discountAmount = line.discountAmount,
                                  .hsnCode = line.hsn,
                                  .quantity = line.quantity,
                                  .total = line.total,
                                  .costPrice = line.cost,
                                  .stockQty = line.stockQty,
                                  .sellUnit = line.sellUnit}));
    }
    return id;
  }

  // Ids of both tables from one count, as archiving keeps the live ids.
  std::int64_t lastBillId_ = 0;
  std::int64_t lastLineId_ = 0;
};

}  // namespace testing
}  // namespace morvado
