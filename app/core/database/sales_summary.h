// The sales summary: what the reports sum, kept per quarter hour (bills) and per day (lines) beside the bills, so a
// report over two years reads tens of thousands of summed rows instead of a million bills.
//
// - sales_quarter_hours: per quarter hour of Unix time (bill_date_time / 900, rounded down) and trimmed payment
//   mode, the counted bills (not voided), their totals in paise and their totals less tax in paise.
// - sales_line_days: per Unix day (bill_date_time / 86400, rounded down), live or archived, item id (0 for a line
//   without one) and line name, the counted bills' lines, their quantities in thousandths, totals in paise, costs
//   (unit cost times quantity) in millionths of a rupee and the number of lines without a cost.
//
// Triggers on the four bill tables keep both in the transaction of every write that changes a bill or a line (a
// sale, a void, an edit, archiving, a delete), whoever writes it; a row whose bills or lines fall to none goes. Every
// local midnight of a real time zone falls on a quarter hour, so whole local days are whole quarter hours; what a
// range holds of a bucket only in part is read from the bills themselves.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

inline constexpr std::int64_t kSalesQuarterSeconds = 15 * 60;
inline constexpr std::int64_t kSalesDaySeconds = 24 * 60 * 60;

// The indexes the reports read a range of buckets through, every column in them so no row is looked up; then the
// triggers. A new file creates them after the tables, in this order.
const std::vector<QString>& salesSummaryIndexStatements();
const std::vector<QString>& salesSummaryTriggerStatements();

// The summary rows as the bills give them now, as a select of the tables' columns in order (without id): the
// rebuild fills the tables from it, and a check compares the kept rows with it.
QString salesQuarterHoursFromBills();
QString salesLineDaysFromBills();

// Empties both tables and fills them from the bills (a file upgraded to the summary).
std::vector<QString> salesSummaryRebuildStatements();

}  // namespace morvado
