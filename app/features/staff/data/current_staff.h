// The staff member signed in at this register, or none. Only counts while
// staff PIN login is on: with it off, bills carry no staff member and everyone
// may manage. Never stored: every start begins with nobody signed in.
//
//   signInStaff(container, member);                             // the PIN pad
//   std::optional<QString> by = currentStaffName(container);    // "Asha", or none
#pragma once

#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "features/staff/data/staff_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace morvado {

extern const StateProvider<std::optional<StaffUser>> currentStaffProvider;

// Signs the member in and sets this register's role to match (cashier, or admin
// for an owner or admin); the role is stored without waiting for it.
void signInStaff(ProviderContainer& container, const StaffUser& member);
void signOutStaff(ProviderContainer& container);

// Keeps the signed-in member in step with the stored rows: a member who was
// deleted, deactivated or lost their login is signed out, and a changed role
// counts at once.
void followStaffRows(ProviderContainer& container, const std::vector<StaffUser>& members);

// The signed-in member when staff login is on, else none.
inline std::optional<StaffUser> signedInStaff(ProviderContainer& container) {
  if (!container.read(staffLoginEnabledProvider)) return std::nullopt;
  return container.read(currentStaffProvider);
}

inline std::optional<QString> currentStaffName(ProviderContainer& container) {
  const std::optional<StaffUser> staff = signedInStaff(container);
  if (!staff) return std::nullopt;
  return staff->name;
}

}  // namespace morvado
