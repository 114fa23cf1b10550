// The staff switches the settings show: whether the register asks for a staff
// PIN, and whether cash-drawer shifts are kept.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> staffLoginEnabledProvider{
    "staffLoginEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("staff_login_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

inline const StateNotifierProvider<PrefBoolNotifier> shiftManagementEnabledProvider{
    "shiftManagementEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("shift_management_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
