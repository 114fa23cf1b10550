/*
 * Builds the two on/off notifiers behind the staff switches; both are given false as their
 * starting value.
 */
#include "features/staff/data/staff_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> staffLoginEnabledProvider{
    "staffLoginEnabledProvider", [](Ref& ref) {
      // The text is the storage key, so changing it would lose choices saved under it.
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("staff_login_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

const StateNotifierProvider<PrefBoolNotifier> shiftManagementEnabledProvider{
    "shiftManagementEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("shift_management_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
