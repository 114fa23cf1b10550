/*
 * Spreads revenue rows over a run of consecutive days.
 */
#include "features/reports/data/daily_sales_series.h"

#include <map>

namespace morvado {

std::vector<DailySalesPoint> fillDailySalesForRange(const std::vector<DayRevenue>& rows, QDate first, QDate last) {
  std::map<QDate, Money> byDate;
  for (const DayRevenue& row : rows) {
    if (row.date.isValid()) byDate[row.date] += row.totalRevenue;
  }
  std::vector<DailySalesPoint> series;
  if (!first.isValid() || !last.isValid() || last < first) return series;
  // Both ends count, so 1 to 14 December is 13 days apart but gives 14 points. The check above
  // keeps this number positive.
  series.reserve(static_cast<std::size_t>(first.daysTo(last) + 1));
  for (QDate day = first; day <= last; day = day.addDays(1)) {
    const auto found = byDate.find(day);
    series.push_back({day, found == byDate.end() ? Money() : found->second});
  }
  return series;
}

}  // namespace morvado
