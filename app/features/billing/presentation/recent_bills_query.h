// The bills the recent-bills dialog lists: the newest 20 live bills by id,
// voided ones included; a cashier signed in sees only the bills they rang up.
//
//   Task<std::vector<Bill>> loading = loadRecentBills(database, recentBillsStaffFilter(container));
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

inline constexpr int kRecentBillsLimit = 20;

// The staff id the list keeps to: none for those who may manage and while nobody is signed in.
std::optional<std::int64_t> recentBillsStaffFilter(ProviderContainer& container);

// Newest id first. Archived bills are not listed.
Task<std::vector<Bill>> loadRecentBills(std::shared_ptr<AppDatabase> database, std::optional<std::int64_t> staffId);

}  // namespace morvado
