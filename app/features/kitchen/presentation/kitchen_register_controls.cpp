// The kitchen's controls on the register's screen (register_table_controls.h).
#include "features/billing/presentation/register_table_controls.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/shown_error_text.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/billing_table_and_customer_controls.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/kitchen/presentation/paid_bill_kot.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/kitchen/presentation/send_kot_button.h"
#include "features/kitchen/presentation/send_table_kot.h"
#include "features/kitchen/presentation/table_bill_button.h"
#include "features/settings/data/table_management_settings.h"

#include <memory>
#include <utility>

namespace morvado {

namespace {

// The register's cart put back to the table's order as it was saved; a failure is told while `screen` is shown.
Task<void> restoreTableOrder(QPointer<QWidget> screen, ProviderContainer* container, QString tableId) {
  // Covers the waits as well as the lookups, so a failure in any step ends in the one message
  // below and does not leave this coroutine.
  try {
    // The shared pointer is held in the coroutine, so the service stays alive while the load is
    // awaited.
    const std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
    // The load and the occupied mark both use this host, not the id passed in, which may differ
    // from it.
    const QString host = tables->hostOf(tableId);
    co_await tables->loadRegister(host);
    if (!screen) co_return;
    // Comes after the load on purpose: if loading throws, the table is not marked as occupied.
    // With the automatic status switched off, the mark is left alone.
    if (container->read(tableAutoStatusProvider)) {
      co_await container->notifier(diningTablesProvider)->setOccupied(host, true);
    }
  } catch (...) {
    if (screen) showAppSnackBar(shownErrorText(errorText(std::current_exception())), kRegisterRed);
  }
}

// Bundles the kitchen's widgets and actions as plain callbacks. Those that need the container
// capture it as a bare pointer, so they must not be called once it is gone.
RegisterTableControls kitchenControls(ProviderContainer* container) {
  return {
      .tableAndCustomerControls =
          [container](TableControlsOptions options, QWidget* parent) -> QWidget* {
            return new BillingTableAndCustomerControls(*container, options, parent);
          },
      .sendKotButton = [container](QWidget* parent) -> QWidget* { return new SendKotButton(*container, parent); },
      .tableBillButton = [container](QWidget* parent) -> QWidget* { return new TableBillButton(*container, parent); },
      .printPaidBillKot =
          [container](CheckoutResult result) { return printPaidBillKot(*container, std::move(result)); },
      .sendCartKot = [container](QPointer<QWidget> screen) { return sendRegisterKot(std::move(screen), container); },
      .printTableBill =
          [container](QPointer<QWidget> context, QString tableId) {
            return printTableBill(std::move(context), *container, std::move(tableId));
          },
      .restoreSavedOrder =
          [container](QPointer<QWidget> screen, QString tableId) {
            // The lambda only starts the coroutine, which takes its own copies of the arguments,
            // so the running task does not depend on the lambda object.
            return restoreTableOrder(std::move(screen), container, std::move(tableId));
          },
      .tablesLocation = tablesLocation,
  };
}

}  // namespace

// The register gets at these controls through this provider and the callback types of its own
// header, so it needs no include of the kitchen's widgets.
const Provider<RegisterTableControls> registerTableControlsProvider{
    "registerTableControlsProvider", [](Ref& ref) { return kitchenControls(&ref.container()); }};

}  // namespace morvado
