/*
 * Lets a step through when staff login is off or the member signed in may manage; otherwise one
 * entry point refuses with a message and the other waits on the PIN dialog.
 */
#include "features/staff/presentation/manager_approval.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_dialog.h"
#include "features/staff/presentation/manager_pin_dialog.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"

#include <QColor>

#include <chrono>

namespace morvado {

namespace {

bool signedInMayManage(ProviderContainer& container) {
  return !container.read(staffLoginEnabledProvider) || container.read(canManageProvider);
}

}  // namespace

bool managerApproves(ProviderContainer& container) {
  if (signedInMayManage(container)) return true;
  showAppSnackBar(kManagerNeededMessage, QColor(0xEF, 0x6C, 0x00), std::chrono::seconds(4));
  return false;
}

Task<bool> managerApprovesWithPin(QPointer<QWidget> parent, ProviderContainer* container) {
  if (signedInMayManage(*container)) co_return true;
  // The parent may be gone before the coroutine runs; without one to own the dialog the answer is
  // no.
  if (!parent) co_return false;
  co_return co_await awaitDialog(new ManagerPinDialog(*container, parent)) == QDialog::Accepted;
}

}  // namespace morvado
