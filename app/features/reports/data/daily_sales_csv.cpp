/*
 * Reads the revenue per day, fills in the days without sales and writes the result as CSV text.
 */
#include "features/reports/data/daily_sales_csv.h"

#include "features/reports/data/bill_storage_queries.h"

namespace morvado {

namespace {

Task<QString> dailySalesCsvOf(Task<std::vector<DayRevenue>> reading, ReportRange range) {
  const std::vector<DayRevenue> rows = co_await std::move(reading);
  co_return dailySalesCsvText(fillDailySalesForRange(rows, range.firstDay(), range.lastDay()));
}

}  // namespace

Task<QString> dailySalesCsv(DatabaseExecutor executor, ReportRange range) {
  // The range is copied into this call because the next line still needs it: dailySalesCsvOf takes
  // its first and last day once the rows have arrived. That coroutine takes both arguments by
  // value, so they outlive this function.
  Task<std::vector<DayRevenue>> reading = BillStorageQueries::dateWiseRevenue(std::move(executor), range);
  return dailySalesCsvOf(std::move(reading), std::move(range));
}

QString dailySalesCsvText(const std::vector<DailySalesPoint>& days) {
  QString text = QStringLiteral("date,revenue\n");
  for (const DailySalesPoint& day : days) {
    text += day.date.toString(QStringLiteral("yyyy-MM-dd")) + u',' +
            QString::fromStdString(day.totalRevenue.decimalText()) + u'\n';
  }
  return text;
}

QString dailySalesCsvFileName(const ReportRange& range) {
  return QStringLiteral("daily_sales_") + range.dateStamp() + QStringLiteral(".csv");
}

}  // namespace morvado
