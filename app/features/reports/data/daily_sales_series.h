// A gap-free daily series for a sales chart: one point per local calendar day of
// a range, oldest first, days without counted bills at 0. The dashboard and the
// reports screen both draw what this gives.
//
//   std::vector<DailySalesPoint> week = fillDailySalesForRange(rows, today.addDays(-6), today);
#pragma once

#include "domain/money.h"
#include "features/reports/data/sales_report_rows.h"

#include <QDate>

#include <vector>

namespace morvado {

struct DailySalesPoint {
  QDate date;
  Money totalRevenue;

  bool operator==(const DailySalesPoint&) const = default;
};

// Rows of one date add up; rows outside [first, last] are dropped; `last` before `first` gives none.
std::vector<DailySalesPoint> fillDailySalesForRange(const std::vector<DayRevenue>& rows, QDate first, QDate last);

}  // namespace morvado
