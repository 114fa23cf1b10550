/*
 * Reads the dashboard's figures one query after another: today's bills, the low-stock count, the
 * newest bills and the revenue per day of the chart's period. The results are gathered in one
 * DashboardStats that is returned at the end, so a query that throws leaves no partial figures.
 * The provider at the end ties the computation to the database and the chosen period.
 */
#include "features/dashboard/data/dashboard_stats.h"

#include "core/logging/app_log.h"
#include "features/billing/data/bill_repository.h"
#include "features/inventory/data/stock_status.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/data/report_range.h"

#include <algorithm>

namespace morvado {

namespace {

constexpr int kDashboardRecentBills = 5;

// An item without a threshold of its own falls back to the bound default. The comparison is
// inclusive: with a threshold of 5, a stock of 5 counts and 6 does not. Inactive items and those
// with unlimited stock are left out.
Task<std::int64_t> lowStockItemCount(std::shared_ptr<AppDatabase> database) {
  const std::vector<QueryRow> rows =
      co_await database
          ->customSelect(QStringLiteral("SELECT COUNT(*) AS low FROM items WHERE stock_qty <= "
                                        "COALESCE(low_stock_threshold, ?) AND is_active = 1 AND unlimited_stock = 0"),
                         {toSqlValue(kDefaultLowStockThreshold)}, {QStringLiteral("items")})
          .get();
  co_return rows.empty() ? 0 : rows.front().read<std::int64_t>(QStringLiteral("low"));
}

}  // namespace

QString dashboardChartDaysLabel(int days) {
  switch (days) {
    case 180:
      return QStringLiteral("Last 6 months");
    case 365:
      return QStringLiteral("Last year");
    default:
      return QStringLiteral("Last %1 days").arg(days);
  }
}

Task<DashboardStats> computeDashboardStats(std::shared_ptr<AppDatabase> database, QDateTime now, int chartDays,
                                           QTimeZone zone) {
  AppLog::d(QStringLiteral("Dashboard: Loading stats..."));
  // The day is the one in the given zone: 20:00 UTC is already 01:30 of the next day at +05:30.
  const QDate today = now.toTimeZone(zone).date();
  const ReportRange todayRange = ReportRange::days(today, today, zone);
  AppLog::d(QStringLiteral("Dashboard: Date range - %1 to %2")
                .arg(todayRange.from().toString(Qt::ISODate), todayRange.to().toString(Qt::ISODate)));
  const auto& bills = database->bills();

  // The range is half open, so a bill at exactly the end of the range belongs to tomorrow and is
  // not counted twice.
  Task<std::vector<Bill>> readingToday = database->select(bills)
                                             .where(bills.billDateTime.isBiggerOrEqual(todayRange.from()) &&
                                                    bills.billDateTime.isSmallerThan(todayRange.to()))
                                             .get();
  const std::vector<Bill> todayBills = co_await std::move(readingToday);
  DashboardStats stats;
  stats.chartDays = chartDays;
  for (const Bill& bill : todayBills) {
    if (bill.status == QString::fromLatin1(kVoidedBillStatus)) continue;
    stats.todaySales += Money::fromRupees(bill.totalAmount);
    ++stats.todayBillCount;
  }
  AppLog::d(QStringLiteral("Dashboard: Found %1 bills today").arg(stats.todayBillCount));
  // The test keeps a day without counted bills from dividing by zero; the average then stays at
  // its default. Three bills of 300 in all give 100.
  if (stats.todayBillCount > 0) stats.averageBill = stats.todaySales.timesRatio(1, stats.todayBillCount);

  stats.lowStockCount = co_await lowStockItemCount(database);
  AppLog::d(QStringLiteral("Dashboard: Found %1 low stock items").arg(stats.lowStockCount));

  // Newest means highest id, not latest bill time, and voided bills are not filtered out here.
  Task<std::vector<Bill>> readingRecent =
      database->select(bills).orderBy({bills.id.desc()}).limit(kDashboardRecentBills).get();
  stats.recentBills = co_await std::move(readingRecent);
  AppLog::d(QStringLiteral("Dashboard: Found %1 recent bills").arg(stats.recentBills.size()));

  AppLog::d(QStringLiteral("Dashboard: Stats - Sales: $%1, Bills: %2, Avg: $%3")
                .arg(QString::fromStdString(stats.todaySales.decimalText()))
                .arg(stats.todayBillCount)
                .arg(QString::fromStdString(stats.averageBill.decimalText())));
  // Today is part of the period: 7 days start at today minus 6. Zero or a negative number is
  // treated as 1, which leaves today alone.
  const QDate seriesStart = today.addDays(1 - std::max(chartDays, 1));
  const std::vector<DayRevenue> rows =
      co_await BillStorageQueries::dateWiseRevenue(database->reports(), ReportRange::days(seriesStart, today, zone));
  stats.dailySeries = fillDailySalesForRange(rows, seriesStart, today);
  co_return stats;
}

const StateProvider<int> dashboardChartDaysProvider{"dashboardChartDaysProvider", [](Ref&) { return 7; }};

const FutureProvider<DashboardStats> dashboardStatsProvider{
    "dashboardStatsProvider",
    [](Ref& ref) {
      // The period is watched, so a new choice computes again; the clock is just read, so passing
      // time does not.
      const int days = ref.watch(dashboardChartDaysProvider);
      return computeDashboardStats(ref.watch(appDatabaseProvider), ref.read(clockProvider)->now(), days);
    },
    Disposal::AutoDispose};

}  // namespace morvado
