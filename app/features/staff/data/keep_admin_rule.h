// While PIN login is on, at least one active owner or admin who can log in must
// remain, or nobody could manage the register any more.
#pragma once

#include "core/database/generated/staff_users_table.h"

#include <optional>
#include <vector>

namespace morvado {

// The list with `replacement` in the place of `member` (none: the member deleted)
// still has an active, non-cashier member who can log in.
bool keepsAdminLogin(const std::vector<StaffUser>& members, const StaffUser& member,
                     const std::optional<StaffUser>& replacement);

// Some active, non-cashier member can log in.
bool hasAdminLogin(const std::vector<StaffUser>& members);

}  // namespace morvado
