/*
 * Answers from a member list already in memory whether an admin login is left, testing entries
 * with one shared predicate.
 */
#include "features/staff/data/keep_admin_rule.h"

#include "features/staff/data/staff_user_role.h"

#include <algorithm>

namespace morvado {

namespace {

bool isAdminLogin(const StaffUser& member) {
  return member.isActive && canLogin(member) && staffRoleOf(member) != StaffUserRole::cashier;
}

}  // namespace

bool keepsAdminLogin(const std::vector<StaffUser>& members, const StaffUser& member,
                     const std::optional<StaffUser>& replacement) {
  return std::any_of(members.begin(), members.end(), [&](const StaffUser& entry) {
    // Only the entry with the member's id is swapped, so a member missing from the list adds
    // nothing, even with a replacement.
    if (entry.id != member.id) return isAdminLogin(entry);
    return replacement && isAdminLogin(*replacement);
  });
}

bool hasAdminLogin(const std::vector<StaffUser>& members) {
  return std::any_of(members.begin(), members.end(), isAdminLogin);
}

}  // namespace morvado
