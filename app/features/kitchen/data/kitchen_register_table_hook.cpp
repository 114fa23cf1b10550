// The kitchen's tables as the register sees them (register_table_hook.h).
#include "features/billing/data/register_table_hook.h"

#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kot_delta.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_order_autosave.h"
#include "features/kitchen/data/table_service.h"

#include <memory>
#include <utility>

namespace morvado {

namespace {

std::optional<RegisterTable> registerTableOf(const std::optional<DiningTable>& table) {
  if (!table) return std::nullopt;
  return RegisterTable{.id = table->id, .name = table->name};
}

// The services are held for as long as their task runs.
Task<void> storeRegisterOrder(std::shared_ptr<TableService> tables) { co_await tables->flushRegister(); }

// These are two separate writes of the table list: the table is marked free first, then the tables
// merged into it stand alone again. If the first write throws, the second is not reached and the
// merge links stay.
Task<void> releaseTable(std::shared_ptr<DiningTablesNotifier> tables, QString tableId) {
  co_await tables->setOccupied(tableId, false);
  co_await tables->relinkMerged(tableId, std::nullopt);
}

// The lambdas keep the raw container pointer, so the container must outlive the hook and whatever
// is made from it. They look up selection, tables and services when called, not when the hook is
// built, so the register gets what is current at that time.
RegisterTableHook kitchenTables(ProviderContainer* container) {
  return {
      .selectedTableId = [container] { return container->read(selectedBillingTableIdProvider); },
      .onSelectedTableIdChanged =
          [container](std::function<void(const std::optional<QString>&)> changed) {
            return container->listen(selectedBillingTableIdProvider, std::move(changed));
          },
      .selectedTable = [container] { return registerTableOf(container->read(selectedBillingTableProvider)); },
      .onSelectedTableChanged =
          [container](std::function<void()> changed) {
            // The table is dropped from the notice because the register's callback takes no
            // argument; it can get the new one, as a RegisterTable, through selectedTable.
            return container->listen(selectedBillingTableProvider,
                                     [changed = std::move(changed)](const std::optional<DiningTable>&) { changed(); });
          },
      .selectTable =
          [container](std::optional<QString> tableId) {
            return container->notifier(selectedBillingTableIdProvider)->select(std::move(tableId));
          },
      .billedTableId = [container] { return registerTableId(*container); },
      .storeTableOrder = [container] { return storeRegisterOrder(container->read(tableServiceProvider)); },
      .keepTableOrderStored =
          [container](const BillingController& cart) {
            // The pointer captured by the callback keeps the autosave alive after this lambda
            // returns, and running the callback lets go of it. The callback is mutable because
            // reset changes its captured copy.
            auto autosave = std::make_shared<TableOrderAutosave>(*container, cart);
            return Subscription([autosave]() mutable { autosave.reset(); });
          },
      .labelFor =
          [container](const RegisterTable& table) {
            return mergedTablesLabel(table.id, table.name, container->read(diningTablesProvider));
          },
      .releasePaidTable =
          [container](QString tableId) {
            // This lambda is no coroutine itself: it fetches the notifier and passes it on by
            // value, so the running task does not refer back to the lambda's captures.
            return releaseTable(container->notifier(diningTablesProvider), std::move(tableId));
          },
      .unsentLines = kotDelta,
  };
}

}  // namespace

const Provider<RegisterTableHook> registerTableHookProvider{
    "registerTableHookProvider", [](Ref& ref) { return kitchenTables(&ref.container()); }};

}  // namespace morvado
