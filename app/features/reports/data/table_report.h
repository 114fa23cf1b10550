// The table report: how each dining table did over a range of days, from its bills and the kitchen tickets sent
// for them. Bills without a table (counter and takeaway sales) make one row of their own, always last; voided bills
// count nowhere, not even in the total the shares are taken of.
//
//   std::vector<TableReportRow> rows = co_await tableReportInRange(database->reports(), range);
//   QString csv = tableReportCsv(rows);
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "domain/money.h"
#include "features/reports/data/report_halves.h"
#include "features/reports/data/report_range.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct TableReportRow {
  std::optional<QString> tableLabel;  // trimmed; none for the bills without a table
  std::int64_t billCount = 0;
  Money sales;
  double shareOfSales = 0;          // of every counted bill of the range, 0 to 1
  std::optional<int> busiestHour;   // the local hour with the most bills, the earlier one on a tie
  QStringList waiterNames;          // from the tables' tickets, most tickets first
  std::int64_t kotCount = 0;

  Money averageBill() const;
  bool operator==(const TableReportRow&) const = default;
};

// One row per table, by sales (highest first, ties in the order first met), then the row without a table.
std::vector<TableReportRow> buildTableReport(const std::vector<Bill>& bills, const std::vector<KotTicket>& kotTickets);

// Reads the bills of the range and their tickets, in halves side by side (report_halves.h), and builds the report
// from them.
Task<std::vector<TableReportRow>> tableReportInRange(ReportReaders readers, ReportRange range);

// "Table,Bills,Sales,…" and a line per row, joined by line feeds: texts always in quotes, amounts with two
// decimals, the share in percent with one.
QString tableReportCsv(const std::vector<TableReportRow>& rows);

// "12 AM", "1 PM"; "—" for none.
QString busiestHourText(std::optional<int> hour);

// What the report names the bills without a table.
inline const QString kCounterTableLabel = QStringLiteral("Counter / takeaway");

}  // namespace morvado
