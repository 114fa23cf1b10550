// Who may open the owner's screens and do the owner's things (voids, deletions,
// closing shifts): everyone while staff PIN login is off, else a signed-in
// member whose role is no cashier. Whether the member is still active is kept
// in step by followStaffRows (current_staff.h).
#pragma once

#include "core/database/generated/staff_users_table.h"
#include "core/providers/state_notifier.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_settings.h"
#include "features/staff/data/staff_user_role.h"

#include <optional>

namespace morvado {

inline bool staffCanManage(const std::optional<StaffUser>& member, bool pinLoginEnabled) {
  if (!pinLoginEnabled) return true;
  return member && staffRoleOf(*member) != StaffUserRole::cashier;
}

// Follows the login switch and the signed-in member.
extern const StateProvider<bool> canManageProvider;

}  // namespace morvado
