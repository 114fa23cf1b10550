// The sales report the backup section exports: every live bill, oldest first,
// then every archived bill likewise, one CSV row each. The backup archive
// writes the same rows as it reads them (salesCsvStatement, salesCsvRow).
//
//   QString csv = co_await salesReportCsv(container.read(appDatabaseProvider));
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"
#include "features/inventory/data/sheet_cell.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <memory>

namespace morvado {

// "sales_report_yyyyMMdd_HHmmss.csv"
QString salesReportFileName(const QDateTime& now);

// Header "Bill ID", "Date" (yyyy-MM-dd HH:mm, local time), "Amount", "Tax",
// "Discount", "Payment Mode", "Customer" (empty when none). Read in one
// statement on the reading connection, written off the UI thread.
Task<QString> salesReportCsv(std::shared_ptr<AppDatabase> database);

// One bill as the report shows it.
struct SalesCsvBill {
  std::int64_t id = 0;
  QDateTime time;
  double total = 0;
  double tax = 0;
  double discount = 0;
  QString paymentMode;
  QString customer;
};

// A time's local minute, "yyyy-MM-dd HH:mm", as toLocalTime() gives it. The system zone's offset is looked up once
// for each stretch without a change of it: a local conversion reads the zone's file again each time, which over a
// million bills costs more than the rest of the row. Times in rising order mostly find it in place.
class LocalMinuteText {
 public:
  QString operator()(const QDateTime& time);

 private:
  QTimeZone zone_ = QTimeZone::systemTimeZone();
  // The offset holds from `from_` up to, not including, `until_` (ms since the epoch).
  qint64 from_ = 1;
  qint64 until_ = 0;
  int offsetSeconds_ = 0;
};

SheetRow salesCsvHeaderRow();
SheetRow salesCsvRow(const SalesCsvBill& bill, LocalMinuteText& minutes);
// The bills of "bills" or "archived_bills" in the report's order, with the columns of SalesCsvBill in its order.
QString salesCsvStatement(const QString& table);

}  // namespace morvado
