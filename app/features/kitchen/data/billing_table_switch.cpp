#include "features/kitchen/data/billing_table_switch.h"

#include "core/logging/app_log.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/customers/data/customer_repository.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kitchen_output.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

namespace {

Task<void> saveRound(ProviderContainer* container) {
  const std::optional<DiningTable> table = container->read(selectedBillingTableProvider);
  if (!table) co_return;
  const BillingState cart = container->read(billingControllerProvider);
  const std::optional<Customer> customer = container->read(selectedBillingCustomerProvider);
  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  Task<std::optional<HeldBill>> reading = heldBills->sessionForTable(table->id);
  const std::optional<HeldBill> stored = co_await std::move(reading);
  // An order the register could not read is never replaced by what was rung up meanwhile.
  if (stored) (void)HeldCartCodec::decode(stored->itemsJson);
  co_await heldBills->saveTableSession(table->id, table->name, cart.items, cart.discount - cart.pointsDiscount,
                                       customer ? std::optional(customer->id) : std::nullopt, cart.orderType);
  if (!container->read(kotEnabledProvider) || !container->read(kotPerTableRoundProvider) ||
      !kotOutputReady(*container)) {
    co_return;
  }
  try {
    co_await container->read(tableServiceProvider)->sendKot(table->id, currentStaffName(*container));
  } catch (...) {
    AppLog::w(QStringLiteral("Table round KOT failed"), std::current_exception());
  }
}

Task<std::optional<Customer>> customerById(ProviderContainer* container, std::optional<std::int64_t> customerId) {
  if (!customerId || !container->read(customerModuleVisibleProvider)) co_return std::nullopt;
  Task<std::optional<Customer>> reading = container->read(customerRepositoryProvider)->getById(*customerId);
  co_return co_await std::move(reading);
}

// The table's order was on the register and was emptied there; not so while the
// register still restores it, nor for an order it could not read (that one stays).
Task<bool> emptiedOnRegister(ProviderContainer* container, std::shared_ptr<HeldBillsRepository> heldBills,
                             QString tableId) {
  if (container->notifier(billingControllerProvider)->restoringTable()) co_return false;
  Task<std::optional<HeldCart>> loading = heldBills->loadTableSession(tableId);
  const std::optional<HeldCart> session = co_await std::move(loading);
  co_return session && session->isReadable();
}

Task<void> switchTo(ProviderContainer* container, std::optional<QString> tableId) {
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  const std::optional<QString> target = tableId ? std::optional(tables->hostOf(*tableId)) : std::nullopt;
  const std::optional<DiningTable> current = container->read(selectedBillingTableProvider);
  if ((current ? std::optional(current->id) : std::nullopt) == target) co_return;

  std::shared_ptr<BillingController> register_ = container->notifier(billingControllerProvider);
  // A table's saved order still on its way into the cart would land after the cart was read here: an
  // emptied cart would look like one not restored yet, and the removed lines would come back.
  co_await register_->tableRestored();
  // From here the cart is on its way from one table to the next: nothing else writes it back.
  const BillingController::TableOrderHold moving = register_->holdTableOrder();
  const BillingState cart = register_->state();
  const std::optional<Customer> customer = container->read(selectedBillingCustomerProvider);
  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  std::optional<HeldCart> session;
  if (target) {
    // Read before anything changes: an order that cannot be read keeps the register where it is.
    Task<std::optional<HeldCart>> loading = heldBills->loadTableSession(*target);
    session = co_await std::move(loading);
    if (session && !session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
  }
  bool leftWithOrder = false;
  if (current && cart.items.empty()) {
    Task<bool> checking = emptiedOnRegister(container, heldBills, current->id);
    if (co_await std::move(checking)) co_await heldBills->clearTableSession(current->id);
  } else if (current) {
    co_await saveRound(container);
    leftWithOrder = true;
  }
  const bool carried = !current && !cart.items.empty();

  register_->resetCartKeepTable();
  co_await container->notifier(selectedBillingTableIdProvider)->select(target);
  // A first pick from the counter starts the register's own restore; the switch ends after it, so the
  // cart is settled (the table's order and the carried lines) when the person goes on.
  co_await register_->tableRestored();
  if (leftWithOrder && container->read(tableAutoStatusProvider)) {
    co_await container->notifier(diningTablesProvider)->setOccupied(current->id, true);
  }
  if (!target) co_return;

  std::vector<CartItem> lines = session && session->isReadable() ? session->lines() : std::vector<CartItem>{};
  if (carried) lines.insert(lines.end(), cart.items.begin(), cart.items.end());
  if (lines.empty()) co_return;
  const Money discount = (session ? session->discount() : Money()) + (carried ? cart.discount - cart.pointsDiscount : Money());
  const std::optional<OrderType> orderType =
      carried && cart.orderType ? cart.orderType
                                : orderTypeFromStorage(session ? session->row().orderType : std::nullopt);
  register_->replaceCartContents(std::move(lines), discount, std::nullopt, orderType);
  if (carried && customer) {
    container->notifier(selectedBillingCustomerProvider)->set(customer);
    co_return;
  }
  Task<std::optional<Customer>> reading = customerById(container, session ? session->row().customerId : std::nullopt);
  std::optional<Customer> stored = co_await std::move(reading);
  if (stored) container->notifier(selectedBillingCustomerProvider)->set(std::move(stored));
}

Task<void> toCounter(ProviderContainer* container) {
  if (!registerTableId(*container)) co_return;
  container->notifier(billingControllerProvider)->resetCartKeepTable();
  co_await container->notifier(selectedBillingTableIdProvider)->select(std::nullopt);
}

}  // namespace

Task<void> switchBillingTable(ProviderContainer& container, std::optional<QString> tableId) {
  return switchTo(&container, std::move(tableId));
}

Task<void> saveTableRound(ProviderContainer& container) { return saveRound(&container); }

Task<void> switchToCounter(ProviderContainer& container) { return toCounter(&container); }

}  // namespace morvado
