/*
 * Carries the waiter link's questions and changes to the register's providers: each member finds a
 * notifier, repository or service in the container and hands the work on. Held table orders go
 * through the held bills repository and the live cart through the billing controller, while
 * tickets go through the table service. The cart's provider is created on first read, so
 * registerLines and appendToRegister belong after isOpenOnRegister has returned true. Tasks that
 * wait run in free coroutines that hold the container's address or a shared service, not this
 * object.
 */
#include "features/waiter/data/waiter_register_access.h"

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/completer.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/table_management_settings.h"
#include "features/waiter/data/waiter_table_sessions.h"

namespace morvado {

namespace {

// The list is never empty once read (a shop without tables gets the six defaults).
Task<std::vector<DiningTable>> loadedTables(ProviderContainer* container) {
  if (!container->read(diningTablesProvider).empty()) co_return container->read(diningTablesProvider);
  // An empty list means the stored tables are still being read, so the coroutine waits for the
  // first change that brings any. The subscription is a named local and therefore stays in place
  // across the co_await.
  Completer<void> loaded;
  Task<void> waiting = loaded.task();
  const Subscription listening = container->listen(diningTablesProvider, [loaded](const std::vector<DiningTable>& tables) {
    if (!tables.empty()) loaded.complete();
  });
  co_await std::move(waiting);
  // Read again instead of keeping the list the listener saw, so the caller gets the tables as they
  // are when it resumes.
  co_return container->read(diningTablesProvider);
}

// One subscription that ends two. The pair sits behind a shared_ptr so that the cancel function
// can be copied while the two subscriptions exist only once.
Subscription together(Subscription first, Subscription second) {
  auto both = std::make_shared<std::pair<Subscription, Subscription>>(std::move(first), std::move(second));
  return Subscription([both] {
    both->first.cancel();
    both->second.cancel();
  });
}

// Does nothing with auto-status off or when the table is already marked, which spares a needless
// write and change notice. The id is taken by value because the caller's string may be gone before
// the write ends.
Task<void> occupy(ProviderContainer* container, QString hostId) {
  if (!container->read(tableAutoStatusProvider)) co_return;
  for (const DiningTable& table : container->read(diningTablesProvider)) {
    if (table.id == hostId && table.occupied) co_return;
  }
  co_await container->notifier(diningTablesProvider)->setOccupied(hostId, true);
}

Task<WaiterKotSent> printWaiterKot(std::shared_ptr<TableService> tables, std::vector<CartItem> lines,
                                   KotTicketOptions options, QString waiter) {
  try {
    co_await tables->printKot(std::move(lines), OrderType::dineIn, std::move(waiter), std::move(options));
  } catch (const KotNotConfirmed& unsure) {
    // An unconfirmed print is a normal result here, not an error: ticket 12 with KOT number 7
    // comes back as unconfirmed {12, 7} with the reason. Other exceptions pass through to the
    // caller, so a returned value means the ticket went out.
    co_return WaiterKotSent{.unconfirmed = UnconfirmedKot{.ticketId = unsure.ticketId(), .kotNo = unsure.kotNo()},
                            .notConfirmedReason = QString::fromStdString(unsure.what())};
  }
  co_return WaiterKotSent{};
}

}  // namespace

Task<std::vector<DiningTable>> WaiterRegisterAccess::diningTables() const { return loadedTables(&container_); }

QString WaiterRegisterAccess::hostOf(const QString& tableId) const {
  return container_.read(tableServiceProvider)->hostOf(tableId);
}

QString WaiterRegisterAccess::labelFor(const QString& hostId) const {
  return container_.read(tableServiceProvider)->labelFor(hostId);
}

Task<std::shared_ptr<const std::map<QString, HeldCart>>> WaiterRegisterAccess::tableSessions() const {
  return container_.read(waiterTableSessionsProvider)->current();
}

// Asks the repository for this one table, not the shared map that tableSessions() gives.
Task<std::optional<HeldCart>> WaiterRegisterAccess::tableSession(QString hostId) const {
  return container_.read(heldBillsRepositoryProvider)->loadTableSession(std::move(hostId));
}

Task<void> WaiterRegisterAccess::saveTableSession(QString hostId, QString name, std::vector<CartItem> lines,
                                                  std::optional<QString> lastKotItemsJson,
                                                  std::optional<HeldCart> session) const {
  // No session leaves this empty, and value_or below turns that into dine-in. Passing nullopt for
  // a table that has a session would also send a default discount and no customer in place of its
  // own.
  const std::optional<OrderType> orderType =
      session ? orderTypeFromStorage(session->row().orderType) : std::optional<OrderType>();
  return container_.read(heldBillsRepositoryProvider)
      ->saveTableSession(std::move(hostId), std::move(name), std::move(lines), session ? session->discount() : Money(),
                         session ? session->row().customerId : std::nullopt, orderType.value_or(OrderType::dineIn),
                         std::move(lastKotItemsJson));
}

// Both sources share one callback, so an action that touches the database tables and the dining
// tables can call it more than once.
Subscription WaiterRegisterAccess::followTables(std::function<void()> onChange) const {
  return together(container_.read(appDatabaseProvider)
                      ->listenToChanges({QStringLiteral("held_bills"), QStringLiteral("kot_tickets")}, onChange),
                  container_.listen(diningTablesProvider, [onChange](const std::vector<DiningTable>&) { onChange(); }));
}

Subscription WaiterRegisterAccess::followRegisterTable(std::function<void()> onChange) const {
  if (!container_.exists(billingControllerProvider)) return {};
  // The lambda captures this pointer because naming container_ in it would capture the access
  // object, which may be gone before the subscription ends.
  ProviderContainer* container = &container_;
  // Cart changes count only while a table is selected. The second listener has no such filter, so
  // a switch from a table to none is reported too.
  return together(container_.listen(billingControllerProvider,
                                    [container, onChange](const BillingState&) {
                                      if (container->read(selectedBillingTableIdProvider)) onChange();
                                    }),
                  container_.listen(selectedBillingTableIdProvider,
                                    [onChange](const std::optional<QString>&) { onChange(); }));
}

bool WaiterRegisterAccess::isOpenOnRegister(const QString& hostId) const {
  // Reading the cart before the register was opened would create it.
  if (!container_.exists(billingControllerProvider)) return false;
  // With no table selected the optional is empty and equals no id, so the answer is false.
  return container_.read(selectedBillingTableIdProvider) == hostId;
}

std::vector<CartItem> WaiterRegisterAccess::registerLines() const {
  return container_.read(billingControllerProvider).items;
}

bool WaiterRegisterAccess::appendToRegister(std::vector<CartItem> lines) const {
  return container_.notifier(billingControllerProvider)->appendRemoteLines(std::move(lines));
}

Task<NumberTurn> WaiterRegisterAccess::holdKotSends() const {
  return container_.read(tableServiceProvider)->holdKotSends();
}

Task<WaiterKotSent> WaiterRegisterAccess::printKot(std::vector<CartItem> lines, std::vector<CartItem> printLines,
                                                   QString waiter, QString hostId, QString label, bool isAddOn,
                                                   std::vector<CartItem> sentRecordAfter) const {
  return printWaiterKot(container_.read(tableServiceProvider), std::move(lines),
                        {.isAddOn = isAddOn,
                         .printLines = std::move(printLines),
                         .tableId = std::move(hostId),
                         .tableLabel = std::move(label),
                         .sentRecordAfter = std::move(sentRecordAfter)},
                        std::move(waiter));
}

Task<void> WaiterRegisterAccess::markOccupied(QString hostId) const { return occupy(&container_, std::move(hostId)); }

}  // namespace morvado
