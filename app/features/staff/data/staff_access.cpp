/*
 * Ties the right to manage to its two inputs, so a sign-in, a sign-out or the login switch updates
 * it.
 */
#include "features/staff/data/staff_access.h"

namespace morvado {

const StateProvider<bool> canManageProvider{"canManageProvider", [](Ref& ref) {
                                                     return staffCanManage(ref.watch(currentStaffProvider),
                                                                           ref.watch(staffLoginEnabledProvider));
                                                   }};

}  // namespace morvado
