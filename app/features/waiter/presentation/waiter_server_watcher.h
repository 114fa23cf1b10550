// The waiter link's part in the shell, started once when the shell appears:
// it starts the waiter service when the owner switched it on, asks the counter
// to allow each newly paired phone (once per run), and shows each waiter order
// in the snack bar. Its listeners end with the shell.
#pragma once

#include "core/providers/provider_container.h"
#include "features/waiter/data/waiter_server_state.h"

#include <QWidget>

namespace morvado {

void startWaiterServerWatcher(ProviderContainer& container, QWidget* shell);

// The snack bar's text of a waiter order: "Table 4: 3 items from Ravi · KOT sent".
QString waiterOrderMessage(const WaiterOrderEvent& event);

}  // namespace morvado
