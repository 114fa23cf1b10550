// The dashboard's figures: today's counted bills (voided ones left out) and what
// they took, the items running low, the five newest bills and the daily sales of
// the chart's period. Computed when first watched, again when invalidated (the
// refresh button, after an archive run) or when the chart's period changes;
// nothing recomputes it on a timer or on a new bill.
//
//   container.notifier(dashboardChartDaysProvider)->set(30);   // recomputes
//   container.invalidate(dashboardStatsProvider);              // so does this
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/future_provider.h"
#include "core/providers/state_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"
#include "domain/money.h"
#include "features/reports/data/daily_sales_series.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

struct DashboardStats {
  Money todaySales;
  std::int64_t todayBillCount = 0;
  Money averageBill;
  std::int64_t lowStockCount = 0;
  std::vector<Bill> recentBills;
  std::vector<DailySalesPoint> dailySeries;
  // The period the series was read for, so a screen can tell figures of an older period.
  int chartDays = 0;

  bool operator==(const DashboardStats&) const = default;
};

// In memory only: every start begins at 7.
extern const StateProvider<int> dashboardChartDaysProvider;

// "Last 7 days", "Last 6 months", "Last year", else "Last n days".
QString dashboardChartDaysLabel(int days);

// Today's figures read the live bills only; the series reads live and archived bills.
Task<DashboardStats> computeDashboardStats(std::shared_ptr<AppDatabase> database, QDateTime now, int chartDays,
                                           QTimeZone zone = QTimeZone::systemTimeZone());

extern const FutureProvider<DashboardStats> dashboardStatsProvider;

}  // namespace morvado
