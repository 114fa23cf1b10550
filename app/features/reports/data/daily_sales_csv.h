// The daily sales file of the reports' export menu: "date,revenue", then one line per local day of the range, days
// without sales at 0.00; every line ends in a line feed. (The custom export's daily sales report is another file:
// only days with sales, CR LF between rows.)
//
//   QString csv = co_await dailySalesCsv(database->reports(), range);   // "date,revenue\n2026-12-01,150.00\n..."
//   dailySalesCsvFileName(range) == "daily_sales_20261201_20261214.csv"
#pragma once

#include "core/database/database_executor.h"
#include "features/reports/data/daily_sales_series.h"
#include "features/reports/data/report_range.h"

#include <QString>

#include <vector>

namespace morvado {

Task<QString> dailySalesCsv(DatabaseExecutor executor, ReportRange range);
QString dailySalesCsvText(const std::vector<DailySalesPoint>& days);
QString dailySalesCsvFileName(const ReportRange& range);

}  // namespace morvado
