#include "core/services/update/update_notifier.h"

namespace morvado {

Task<void> UpdateNotifier::checkForUpdate() { co_return; }

Task<void> maybeShowUpdateDialog(QWidget*, UpdateState) { co_return; }

}  // namespace morvado
