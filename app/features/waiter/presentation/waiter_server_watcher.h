// The waiter link's part in the shell: started once when the shell appears;
// its listeners end with the shell. The LAN server arrives with the waiter
// subsystem; until then there is nothing to watch.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

void startWaiterServerWatcher(ProviderContainer& container, QWidget* shell);

}  // namespace morvado
