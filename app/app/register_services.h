// The app-wide services the register runs beside its shell: the notification
// and waiter-server watchers, the question before the window closes on a cart,
// the owner-dashboard push and the usage heartbeat at once; from the shell's
// first frame, on the clock, an update check after 3 s and a due-backup check
// after 8 s. The delays are not cancelled when the shell goes; each check runs
// only if it is still there.
#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"

namespace morvado {

// The watchers' listeners end with `shell`.
void startRegisterServices(ProviderContainer& container, ShellLayout& shell);

}  // namespace morvado
