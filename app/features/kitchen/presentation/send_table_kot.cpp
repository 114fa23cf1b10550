/*
 * Sends KOTs for a given table or for whatever the register holds, and reports the result in the
 * app's snack bar. The register's path first checks that there is something to send; with a table
 * selected it goes on through the same path as the table menus, otherwise it prints the counter
 * cart itself. Errors are caught inside the tasks and turned into messages.
 */
#include "features/kitchen/presentation/send_table_kot.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/shown_error_text.h"
#include "features/hardware/data/print_not_confirmed.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

namespace {

// The table id is taken by value so that it lives as long as the task, and so "Retry" can start
// the same call again with it.
Task<void> sendChanges(ProviderContainer* container, QString tableId) {
  // Taken before the wait, because the failure notice uses the container and it may be gone by the
  // time the send fails.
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
    // A retry is a new run of this function, so if it fails too it offers "Retry" again.
    show(kotFailureNotice(container, std::current_exception(), QStringLiteral("KOT failed: "),
                          [container, tableId] { spawn(sendChanges(container, tableId)); }, show));
  }
}

}  // namespace

Task<void> sendTableKot(ProviderContainer& container, QString tableId) {
  return sendChanges(&container, std::move(tableId));
}

// The screen is checked before anything is sent and, for the counter cart, again before each
// message, since it can close during printing. The KOT is still printed then; only the message is
// left out.
Task<void> sendRegisterKot(QPointer<QWidget> screen, ProviderContainer* container) {
  const BillingState cart = container->read(billingControllerProvider);
  if (!screen || !container->read(kotEnabledProvider) || cart.items.empty()) co_return;
  // A table's kitchen gets only what it has not had; the counter's cart is printed whole.
  if (const std::optional<DiningTable> table = container->read(selectedBillingTableProvider)) {
    // From here on the messages no longer depend on `screen`.
    co_await sendTableKot(*container, table->id);
    co_return;
  }
  try {
    const std::int64_t kot = co_await container->read(tableServiceProvider)
                                 ->printKot(cart.items, cart.orderType, currentStaffName(*container));
    if (screen) {
      showAppSnackBar(QStringLiteral("KOT #%1 sent to kitchen printer").arg(kot), kRegisterGreen);
    }
  } catch (...) {
    if (screen) {
      const ShowKotNotice show = kotNoticesInAppBar();
      // A print that was not confirmed gets a notice with no "KOT failed: " prefix and an empty
      // retry callback; other errors are shown in a plain orange bar with their reason.
      if (isPrintNotConfirmed(std::current_exception())) {
        show(kotFailureNotice(container, std::current_exception(), QString(), {}, show));
      } else {
        showAppSnackBar(QStringLiteral("KOT failed: ") + shownErrorText(errorText(std::current_exception())),
                        kRegisterOrange);
      }
    }
  }
}

}  // namespace morvado
