// The waiter link's part in the shell, started once when the shell appears:
// it starts the waiter service when the owner switched it on, asks the counter
// to allow the newly paired phones (each once per run, all in one question),
// and shows each waiter order in the snack bar. Its listeners end with the shell.
#pragma once

#include "core/providers/provider_container.h"
#include "features/waiter/data/waiter_server_state.h"

#include <QWidget>

namespace morvado {

void startWaiterServerWatcher(ProviderContainer& container, QWidget* shell);

// The snack bar's text of a waiter order: "Table 4: 3 items from Ravi · KOT sent".
QString waiterOrderMessage(const WaiterOrderEvent& event);
// That text with its icon in the app's snack bar, red for a KOT that failed;
// a KOT the printer did not confirm stays, orange, with "Retry" and "Mark as sent".
void showWaiterOrderSnackBar(ProviderContainer& container, QWidget* shell, const WaiterOrderEvent& event);

}  // namespace morvado
