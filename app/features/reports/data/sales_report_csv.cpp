/*
 * Builds the sales report as CSV text. One query reads live and archived bills together, then a
 * background task turns each row into a bill, the bill into cells and the sheet into text. The
 * row, header and statement builders share one column order, so a change to one has to be made in
 * the others.
 */
#include "features/reports/data/sales_report_csv.h"

#include "core/utils/background.h"
#include "features/inventory/data/csv_text.h"

#include <limits>
#include <vector>

namespace morvado {

namespace {

const QString kSalesCsvColumns =
    QStringLiteral("id, bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, customer_name");

void appendRows(std::vector<SheetRow>& sheet, const std::vector<QueryRow>& bills) {
  // One converter serves the whole loop, because the offset it remembers is what spares later rows
  // a zone lookup.
  LocalMinuteText minutes;
  for (const QueryRow& bill : bills) {
    // The values fill SalesCsvBill by position. The three amounts are all doubles, so a swapped
    // pair would still compile.
    sheet.push_back(salesCsvRow({bill.read<std::int64_t>(QStringLiteral("id")),
                                 bill.read<QDateTime>(QStringLiteral("bill_date_time")),
                                 bill.read<double>(QStringLiteral("total_amount")),
                                 bill.read<double>(QStringLiteral("tax_amount")),
                                 bill.read<double>(QStringLiteral("discount_amount")),
                                 bill.read<QString>(QStringLiteral("payment_mode")),
                                 bill.read<std::optional<QString>>(QStringLiteral("customer_name")).value_or(QString())},
                             minutes));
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

// The starting bounds, 1 and 0, hold no time at all, so the first valid call looks the offset up.
QString LocalMinuteText::operator()(const QDateTime& time) {
  const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
  if (!time.isValid() || !zone_.isValid()) return time.toLocalTime().toString(format);
  const qint64 at = time.toMSecsSinceEpoch();
  if (at < from_ || at >= until_) {
    offsetSeconds_ = zone_.offsetFromUtc(time);
    const QTimeZone::OffsetData next = zone_.nextTransition(time);
    // The stretch starts at this time, not at the previous transition, so an earlier time is
    // looked up again even if its offset is the same.
    from_ = at;
    until_ = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
  }
  // The shifted instant is formatted as UTC so that no zone is consulted: with an offset of 19800
  // seconds, 18:45 UTC prints as 00:15 of the next day.
  return QDateTime::fromMSecsSinceEpoch(at + offsetSeconds_ * qint64(1000), Qt::UTC).toString(format);
}

SheetRow salesCsvRow(const SalesCsvBill& bill, LocalMinuteText& minutes) {
  return {bill.id, minutes(bill.time), bill.total, bill.tax, bill.discount, bill.paymentMode, bill.customer};
}

QString salesCsvStatement(const QString& table) {
  // The table name comes from this file's callers only, never from input.
  return QStringLiteral("SELECT %1 FROM %2 ORDER BY bill_date_time, id").arg(kSalesCsvColumns, table);
}

// The constant `archived` column leads the sort, which puts live bills first; appendRows doesn't
// read it.
Task<QString> salesReportCsv(std::shared_ptr<AppDatabase> database) {
  // On the reading connection, so a checkout goes on beside it; one statement is one read transaction, so a bill
  // archived meanwhile is neither missed nor listed twice.
  Task<std::vector<QueryRow>> reading =
      database->reports()
          .customSelect(QStringLiteral("SELECT 0 AS archived, %1 FROM bills UNION ALL "
                                       "SELECT 1 AS archived, %1 FROM archived_bills ORDER BY archived, bill_date_time, id")
                            .arg(kSalesCsvColumns))
          .get();
  std::vector<QueryRow> bills = co_await std::move(reading);
  co_return co_await runInBackground([bills = std::move(bills)] {
    std::vector<SheetRow> sheet{salesCsvHeaderRow()};
    sheet.reserve(1 + bills.size());
    appendRows(sheet, bills);
    return CsvText::write(sheet);
  });
}

}  // namespace morvado
