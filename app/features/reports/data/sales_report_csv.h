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

SheetRow salesCsvHeaderRow();
SheetRow salesCsvRow(const SalesCsvBill& bill);
// The bills of "bills" or "archived_bills" in the report's order, with the columns of SalesCsvBill in its order.
QString salesCsvStatement(const QString& table);

}  // namespace morvado
