/*
 * Asks before the phone leaves waiter mode and clears the mode in the preferences only after a
 * yes. A false result means nothing was changed; true comes back only once the awaited write has
 * finished.
 */
#include "features/waiter/presentation/waiter_exit_confirmation.h"

#include "core/widgets/confirm_dialog.h"
#include "features/waiter/data/waiter_mode.h"

namespace morvado {

Task<bool> confirmExitWaiterMode(QWidget* parent, std::shared_ptr<Preferences> preferences) {
  const bool confirmed = co_await askToConfirm(
      parent, {.objectName = QStringLiteral("waiterExitDialog"),
               .title = QStringLiteral("Use as a full register?"),
               .text = QStringLiteral("This phone will stop being a waiter phone and open the normal Morvado app."),
               .confirm = QStringLiteral("Switch")});
  if (!confirmed) co_return false;
  co_await WaiterMode::set(preferences, false);
  co_return true;
}

}  // namespace morvado
