// The role of this register: admin may do everything, cashier bills and sees
// the inventory. Stored by name under `staff_role_v1`; only the exact text
// "cashier" reads back as cashier.
//
//   spawn(container.notifier(staffRoleProvider)->setRole(StaffRole::cashier));
#pragma once

#include "core/providers/core_providers.h"
#include "features/settings/data/setting_notifier.h"
#include "features/settings/data/stored_enum_names.h"

#include <memory>

namespace morvado {

enum class StaffRole { admin, cashier };

inline constexpr EnumNames<StaffRole, 2> kStaffRoleNames{{{StaffRole::admin, "admin"}, {StaffRole::cashier, "cashier"}}};

template <>
struct SettingFormat<StaffRole> {
  static std::optional<StaffRole> read(const Preferences& preferences, const QString& key) {
    const std::optional<QString> stored = preferences.getString(key);
    if (!stored) return std::nullopt;
    return valueNamed(*stored, kStaffRoleNames, StaffRole::admin);
  }
  static Preferences::Value stored(StaffRole role) { return Preferences::Value(nameOf(role, kStaffRoleNames)); }
};

class StaffRoleNotifier : public SettingNotifier<StaffRole> {
 public:
  explicit StaffRoleNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("staff_role_v1"), StaffRole::admin, std::move(preferences)) {}

  // Stores the role, then shows it; a failed write still shows it for this run.
  Task<void> setRole(StaffRole role) { return store(role); }
};

extern const StateNotifierProvider<StaffRoleNotifier> staffRoleProvider;

}  // namespace morvado
