/*
 * Defines the provider that builds the role notifier on the shared preferences store.
 */
#include "features/staff/data/staff_role.h"

namespace morvado {

const StateNotifierProvider<StaffRoleNotifier> staffRoleProvider{
    "staffRoleProvider", [](Ref& ref) { return std::make_shared<StaffRoleNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
