/*
 * Keeps track of which staff member is signed in. Signing in stores the member and sets the app's
 * role to match; later lists of staff rows then refresh that stored copy or end the session.
 */
#include "features/staff/data/current_staff.h"

#include "features/staff/data/staff_role.h"
#include "features/staff/data/staff_user_role.h"

#include <algorithm>

namespace morvado {

void signInStaff(ProviderContainer& container, const StaffUser& member) {
  container.notifier(currentStaffProvider)->set(member);
  const StaffRole role = staffRoleOf(member) == StaffUserRole::cashier ? StaffRole::cashier : StaffRole::admin;
  // Started without waiting, so signInStaff returns before setRole has necessarily finished.
  spawn(container.notifier(staffRoleProvider)->setRole(role));
}

void signOutStaff(ProviderContainer& container) { container.notifier(currentStaffProvider)->set(std::nullopt); }

// Expects the full list of members: a current member missing from it is signed out, just like one
// who is inactive or may no longer log in.
void followStaffRows(ProviderContainer& container, const std::vector<StaffUser>& members) {
  const std::optional<StaffUser> current = container.read(currentStaffProvider);
  if (!current) return;
  const auto row = std::find_if(members.begin(), members.end(),
                                [id = current->id](const StaffUser& member) { return member.id == id; });
  if (row == members.end() || !row->isActive || !canLogin(*row)) {
    signOutStaff(container);
    return;
  }
  // Set only on a real difference, so an unchanged row causes no needless update.
  if (*row != *current) container.notifier(currentStaffProvider)->set(*row);
}

const StateProvider<std::optional<StaffUser>> currentStaffProvider{
    "currentStaffProvider", [](Ref&) { return std::optional<StaffUser>(); }};

}  // namespace morvado
