#include "core/widgets/update/update_dialog.h"

namespace morvado {

Task<void> maybeShowUpdateDialog(QWidget*, UpdateState) { co_return; }

}  // namespace morvado
