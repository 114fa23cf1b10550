#include "core/services/update/update_notifier.h"

namespace morvado {

Task<void> UpdateNotifier::checkForUpdate() { co_return; }

}  // namespace morvado
