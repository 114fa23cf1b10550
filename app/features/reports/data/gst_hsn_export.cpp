/*
 * Writes the HSN summary rows as CSV text or as a workbook. Both build functions start the same
 * read and hand its Task to a small coroutine, which awaits the rows and passes them to csvOf or
 * xlsxOf. Those two only format, so they also serve rows that were read elsewhere.
 */
#include "features/reports/data/gst_hsn_export.h"

#include "core/utils/xlsx_workbook.h"
#include "domain/report_csv.h"
#include "features/reports/data/bill_storage_queries.h"

namespace morvado {

namespace {

// Shared by both formats. csvOf and xlsxOf fill their cells by position, so a change of order here
// must be made in both.
const QStringList kHsnExportHeader{
    QStringLiteral("HSN_SAC"),
    QStringLiteral("Tax_Rate_Pct"),
    QStringLiteral("Quantity"),
    QStringLiteral("Taxable_Value"),
    QStringLiteral("Tax_Amount_Calculated"),
    QStringLiteral("Line_Total_Inclusive"),
};

// Only the exact label "Unassigned" is rewritten; other codes pass unchanged.
QString exportedCode(const QString& code) {
  return code == QStringLiteral("Unassigned") ? QStringLiteral("UNASSIGNED") : code;
}

// Takes the Task by value, so the coroutine itself keeps the read alive while it waits.
Task<QString> csvFromRows(Task<std::vector<HsnSummaryRow>> reading) {
  const std::vector<HsnSummaryRow> rows = co_await std::move(reading);
  co_return GstCsvExport::csvOf(rows);
}

Task<QByteArray> xlsxFromRows(Task<std::vector<HsnSummaryRow>> reading) {
  const std::vector<HsnSummaryRow> rows = co_await std::move(reading);
  co_return GstExcelExport::xlsxOf(rows);
}

}  // namespace

Task<QString> GstCsvExport::buildCsv(DatabaseExecutor executor, ReportRange range) {
  return csvFromRows(BillStorageQueries::hsnSummaryInRange(std::move(executor), std::move(range)));
}

QString GstCsvExport::csvOf(const std::vector<HsnSummaryRow>& rows) {
  ReportCsv csv(kHsnExportHeader);
  for (const HsnSummaryRow& row : rows) {
    csv.addRow({ReportCsv::text(exportedCode(row.hsnCode)), ReportCsv::twoDecimals(row.taxPercent),
                ReportCsv::quantity(row.totalQuantity), ReportCsv::money(row.totalTaxableValue),
                ReportCsv::money(row.totalTaxAmount), ReportCsv::money(row.finalTotal)});
  }
  return csv.text();
}

Task<QByteArray> GstExcelExport::buildXlsx(DatabaseExecutor executor, ReportRange range) {
  return xlsxFromRows(BillStorageQueries::hsnSummaryInRange(std::move(executor), std::move(range)));
}

QByteArray GstExcelExport::xlsxOf(const std::vector<HsnSummaryRow>& rows) {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.addSheet(QStringLiteral("GST_HSN"));
  for (int column = 0; column < kHsnExportHeader.size(); ++column) sheet.setText(0, column, kHsnExportHeader[column]);
  // Row 0 holds the header, so the data starts at 1; without any rows the sheet is the header
  // alone.
  int row = 1;
  for (const HsnSummaryRow& summary : rows) {
    // The code is stored as text, which keeps a leading zero that a number would lose.
    sheet.setText(row, 0, exportedCode(summary.hsnCode));
    sheet.setNumber(row, 1, summary.taxPercent);
    sheet.setNumber(row, 2, summary.totalQuantity);
    sheet.setNumber(row, 3, summary.totalTaxableValue.rupees());
    sheet.setNumber(row, 4, summary.totalTaxAmount.rupees());
    sheet.setNumber(row, 5, summary.finalTotal.rupees());
    ++row;
  }
  return book.save();
}

QString gstHsnFileBaseName(const ReportRange& range) { return QStringLiteral("gst_hsn_") + range.dateStamp(); }

}  // namespace morvado
