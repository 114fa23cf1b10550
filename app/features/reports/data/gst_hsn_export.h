// The HSN-wise tax summary of a range for the shop's accountant, as CSV text and as a one-sheet workbook, from the
// HSN summary of BillStorageQueries (live and archived bills, voided ones left out). Both have the columns
// "HSN_SAC", "Tax_Rate_Pct", "Quantity", "Taxable_Value", "Tax_Amount_Calculated", "Line_Total_Inclusive"; lines
// without a code are the row "UNASSIGNED".
//
//   QString csv = co_await GstCsvExport::buildCsv(executor, range);          // amounts with two decimals
//   QByteArray xlsx = co_await GstExcelExport::buildXlsx(executor, range);   // sheet "GST_HSN", plain numbers
//   QString base = gstHsnFileBaseName(range);                                 // gst_hsn_20250301_20250331
#pragma once

#include "core/database/database_executor.h"
#include "core/database/sqlite_session.h"
#include "features/reports/data/report_range.h"
#include "features/reports/data/sales_report_rows.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace morvado {

class GstCsvExport {
 public:
  GstCsvExport() = delete;

  static Task<QString> buildCsv(DatabaseExecutor executor, ReportRange range);
  // The text of those rows.
  static QString csvOf(const std::vector<HsnSummaryRow>& rows);
};

class GstExcelExport {
 public:
  GstExcelExport() = delete;

  static Task<QByteArray> buildXlsx(DatabaseExecutor executor, ReportRange range);
  static QByteArray xlsxOf(const std::vector<HsnSummaryRow>& rows);
};

// "gst_hsn_" + the first and the last day as yyyyMMdd, joined by "_"; the files add ".csv", ".xlsx" or "_pack.zip".
QString gstHsnFileBaseName(const ReportRange& range);

}  // namespace morvado
