#include "features/dashboard/data/dashboard_stats.h"

#include "core/utils/money.h"
#include "features/billing/data/bill_repository.h"

namespace morvado {

Task<DashboardStats> computeDashboardStats(std::shared_ptr<AppDatabase> database, QDateTime now) {
  const QDateTime midnight = now.toLocalTime().date().startOfDay();
  const std::vector<QueryRow> rows =
      co_await database
          ->customSelect(QStringLiteral("SELECT COUNT(*) AS bills, TOTAL(total_amount) AS sales FROM bills "
                                        "WHERE bill_date_time >= ? AND (status IS NULL OR status <> ?)"),
                         {toSqlValue(midnight), toSqlValue(QString::fromLatin1(kVoidedBillStatus))},
                         {QStringLiteral("bills")})
          .get();
  DashboardStats stats;
  if (!rows.empty()) {
    stats.todayBills = rows.front().read<std::int64_t>(QStringLiteral("bills"));
    stats.todaySales = roundMoney(rows.front().read<double>(QStringLiteral("sales")));
  }
  co_return stats;
}

}  // namespace morvado
