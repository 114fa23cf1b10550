// The kot_tickets rows: every KOT as it went to the kitchen, numbered per day.
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_executor.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace morvado {

// The table's open tickets become "billed" with the bill's id.
Task<void> markTableKotsBilled(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                               std::int64_t billId);

// One more than the highest number since local midnight of `now`; 1 for the day's first.
Task<std::int64_t> nextKotNumber(std::shared_ptr<AppDatabase> database, QDateTime now);

}  // namespace morvado
