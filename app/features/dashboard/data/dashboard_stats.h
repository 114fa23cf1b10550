// The dashboard's figures of today: the bills and what they took, voided bills
// left out. Computed when first read; invalidate dashboardStatsProvider after
// bills move (an archive run) and the next reader computes them again.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/future_provider.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"

#include <QDateTime>

#include <cstdint>
#include <memory>

namespace morvado {

struct DashboardStats {
  std::int64_t todayBills = 0;
  double todaySales = 0;
  bool operator==(const DashboardStats&) const = default;
};

// Bills from local midnight of `now` on.
Task<DashboardStats> computeDashboardStats(std::shared_ptr<AppDatabase> database, QDateTime now);

inline const FutureProvider<DashboardStats> dashboardStatsProvider{
    "dashboardStatsProvider",
    [](Ref& ref) { return computeDashboardStats(ref.watch(appDatabaseProvider), ref.read(clockProvider)->now()); },
    Disposal::AutoDispose};

}  // namespace morvado
