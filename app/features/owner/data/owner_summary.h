// The summary of the day the register pushes to the owner's web dashboard:
// today's sales with the payment split, the last seven days, the best-selling
// items, the dining tables, low stock, the open shift and the latest bills. No
// customer names or phone numbers go into it. The maker's cloud reads this
// layout, so keys and their order are fixed.
//
//   nlohmann::ordered_json summary = co_await buildOwnerSummary(database, {.now = clock->now(), ...});
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_overview.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace morvado {

struct OwnerSummaryInputs {
  QDateTime now;  // local
  QString appVersion;
  QString currency;
  QString deviceName;
  QString shopName;
  std::vector<TableOverview> tables;
};

Task<nlohmann::ordered_json> buildOwnerSummary(std::shared_ptr<AppDatabase> database, OwnerSummaryInputs inputs);

// "2024-05-01T08:15:30.000Z"
QString ownerSummaryTime(const QDateTime& time);

}  // namespace morvado
