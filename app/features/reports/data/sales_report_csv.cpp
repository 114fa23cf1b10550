#include "features/reports/data/sales_report_csv.h"

#include "features/inventory/data/csv_text.h"

#include <vector>

namespace morvado {

namespace {

void appendRows(std::vector<SheetRow>& sheet, const std::vector<QueryRow>& bills) {
  for (const QueryRow& bill : bills) {
    sheet.push_back(salesCsvRow({bill.read<std::int64_t>(QStringLiteral("id")),
                                 bill.read<QDateTime>(QStringLiteral("bill_date_time")),
                                 bill.read<double>(QStringLiteral("total_amount")),
                                 bill.read<double>(QStringLiteral("tax_amount")),
                                 bill.read<double>(QStringLiteral("discount_amount")),
                                 bill.read<QString>(QStringLiteral("payment_mode")),
                                 bill.read<std::optional<QString>>(QStringLiteral("customer_name")).value_or(QString())}));
  }
}

}  // namespace

QString salesReportFileName(const QDateTime& now) {
  return QStringLiteral("sales_report_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".csv");
}

SheetRow salesCsvHeaderRow() {
  return {QStringLiteral("Bill ID"), QStringLiteral("Date"),         QStringLiteral("Amount"),  QStringLiteral("Tax"),
          QStringLiteral("Discount"), QStringLiteral("Payment Mode"), QStringLiteral("Customer")};
}

SheetRow salesCsvRow(const SalesCsvBill& bill) {
  return {bill.id,  bill.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
          bill.total, bill.tax, bill.discount, bill.paymentMode, bill.customer};
}

QString salesCsvStatement(const QString& table) {
  // The table name comes from this file's callers only, never from input.
  return QStringLiteral("SELECT id, bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, "
                        "customer_name FROM %1 ORDER BY bill_date_time, id")
      .arg(table);
}

Task<QString> salesReportCsv(std::shared_ptr<AppDatabase> database) {
  const std::vector<QueryRow> live = co_await database->customSelect(salesCsvStatement(QStringLiteral("bills"))).get();
  const std::vector<QueryRow> archived =
      co_await database->customSelect(salesCsvStatement(QStringLiteral("archived_bills"))).get();
  std::vector<SheetRow> sheet{salesCsvHeaderRow()};
  sheet.reserve(1 + live.size() + archived.size());
  appendRows(sheet, live);
  appendRows(sheet, archived);
  co_return CsvText::write(sheet);
}

}  // namespace morvado
