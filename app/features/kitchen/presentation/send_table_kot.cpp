#include "features/kitchen/presentation/send_table_kot.h"

#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

namespace {

Task<void> sendChanges(ProviderContainer* container, QString tableId) {
  const LifetimeWatch containerAlive = container->watch();
  try {
    const std::optional<std::int64_t> kot =
        co_await container->read(tableServiceProvider)->sendKot(tableId, currentStaffName(*container));
    if (kot) {
      showTableActionMessage(QStringLiteral("KOT #%1 sent").arg(*kot), kTableActionGreen);
    } else {
      showTableActionMessage(QStringLiteral("Nothing new to send — the kitchen has every item"));
    }
  } catch (...) {
    // The register ended meanwhile: nobody is left to tell.
    if (!containerAlive.alive()) co_return;
    // Nothing was recorded as sent: "Retry" sends the same changes again.
    const ShowKotNotice show = kotNoticesInAppBar();
    show(kotFailureNotice(container, std::current_exception(), QStringLiteral("KOT failed: "),
                          [container, tableId] { spawn(sendChanges(container, tableId)); }, show));
  }
}

}  // namespace

Task<void> sendTableKot(ProviderContainer& container, QString tableId) {
  return sendChanges(&container, std::move(tableId));
}

}  // namespace morvado
