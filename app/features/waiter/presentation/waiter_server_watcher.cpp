#include "features/waiter/presentation/waiter_server_watcher.h"

namespace morvado {

void startWaiterServerWatcher(ProviderContainer&, QWidget*) {}

}  // namespace morvado
