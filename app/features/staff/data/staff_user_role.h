// What a staff member may do and how they are paid, as stored in `staff_users`.
// A stored text that names no value reads as cashier (role) or monthly (pay), so
// a planted or mistyped role never grants rights.
//
//   StaffUserRole role = staffUserRoleFromStorage(member.role);   // "Owner" reads as cashier
#pragma once

#include "core/database/generated/staff_users_table.h"

#include <QString>

#include <array>

namespace morvado {

enum class StaffUserRole { owner, admin, cashier };
enum class SalaryType { monthly, daily };

inline constexpr std::array<StaffUserRole, 3> kStaffUserRoles{StaffUserRole::owner, StaffUserRole::admin,
                                                              StaffUserRole::cashier};
inline constexpr std::array<SalaryType, 2> kSalaryTypes{SalaryType::monthly, SalaryType::daily};

QString storageOf(StaffUserRole role);
QString labelOf(StaffUserRole role);
// Case matters. "manager", written by the first staff screens, reads as admin.
StaffUserRole staffUserRoleFromStorage(const QString& stored);

QString storageOf(SalaryType type);
QString labelOf(SalaryType type);
// Put straight after an amount: "/month", "/day".
QString suffixOf(SalaryType type);
SalaryType salaryTypeFromStorage(const QString& stored);

inline bool canLogin(const StaffUser& member) { return !member.pinHash.isEmpty(); }
inline StaffUserRole staffRoleOf(const StaffUser& member) { return staffUserRoleFromStorage(member.role); }
inline SalaryType salaryOf(const StaffUser& member) { return salaryTypeFromStorage(member.salaryType); }

}  // namespace morvado
