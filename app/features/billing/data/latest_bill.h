// The newest live bill, whatever its status (a voided one too); archived bills
// are not looked at. "Print last bill" reprints it.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace morvado {

// None when the live bills table is empty.
Task<std::optional<std::int64_t>> latestLiveBillId(std::shared_ptr<AppDatabase> database);

}  // namespace morvado
