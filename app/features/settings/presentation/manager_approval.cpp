/*
 * Lets a step go on when staff login is off or the signed-in member can manage; otherwise it shows
 * an orange message for four seconds and refuses.
 */
#include "features/settings/presentation/manager_approval.h"

#include "core/widgets/app_snack_bar.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"

#include <QColor>

#include <chrono>

namespace morvado {

bool managerApproves(ProviderContainer& container) {
  if (!container.read(staffLoginEnabledProvider) || container.read(canManageProvider)) return true;
  showAppSnackBar(kManagerNeededMessage, QColor(0xEF, 0x6C, 0x00), std::chrono::seconds(4));
  return false;
}

}  // namespace morvado
