// Who may open the owner's screens. Staff PIN login is off until it is set
// up, and with it off everyone may manage.
#pragma once

#include "core/providers/state_notifier.h"

namespace morvado {

// True when staff PIN login is off, or the signed-in member is no cashier.
inline const StateProvider<bool> canManageProvider{"canManageProvider", [](Ref&) { return true; }};

}  // namespace morvado
