#include "core/logging/app_log.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/customers/data/customer_repository.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/table_management_settings.h"

namespace morvado {

namespace {

// The cart is the table's order now: no restore, no table operation, no checkout, hold or recall.
bool cartIsTheTables(const BillingController& register_) {
  return !register_.tableOrderHeld() && !register_.changesRefused();
}

Task<void> writeRegisterBack(const TableService* service, ProviderContainer* container) {
  const std::optional<QString> tableId = registerTableId(*container);
  if (!tableId) co_return;
  std::shared_ptr<BillingController> register_ = container->notifier(billingControllerProvider);
  if (!cartIsTheTables(*register_)) co_return;

  std::shared_ptr<HeldBillsRepository> heldBills = container->read(heldBillsRepositoryProvider);
  const LifetimeWatch containerAlive = container->watch();
  Task<std::optional<HeldBill>> reading = heldBills->sessionForTable(*tableId);
  const std::optional<HeldBill> session = co_await std::move(reading);
  // The register ended meanwhile: the order stays as last stored.
  if (!containerAlive.alive()) co_return;
  // Meanwhile a checkout may have paid the order or an operation moved it: written now, it would come back.
  if (!cartIsTheTables(*register_) || registerTableId(*container) != tableId) co_return;
  const BillingState cart = register_->state();
  const std::optional<Customer> customer = container->read(selectedBillingCustomerProvider);
  // An empty register with no stored order has nothing to write; an emptied one empties the order.
  if (cart.items.empty() && !session) co_return;
  if (session) {
    // The register never showed an order it cannot read: writing would replace it.
    (void)HeldCartCodec::decode(session->itemsJson);
  }
  const QString name = service->table(*tableId).name;
  const std::optional<std::int64_t> customerId =
      customer ? std::optional(customer->id) : (session ? session->customerId : std::nullopt);
  const std::optional<OrderType> orderType =
      cart.orderType ? cart.orderType : orderTypeFromStorage(session ? session->orderType : std::nullopt);
  // Points belong to the checkout that redeems them, not to the table.
  co_await heldBills->saveTableSession(*tableId, name, cart.items, cart.discount - cart.pointsDiscount, customerId,
                                       orderType);
}

Task<std::optional<Customer>> sessionCustomer(ProviderContainer* container, std::optional<std::int64_t> customerId) {
  if (!customerId || !container->read(customerModuleVisibleProvider)) co_return std::nullopt;
  try {
    co_return co_await container->read(customerRepositoryProvider)->getById(*customerId);
  } catch (...) {
    AppLog::w(QStringLiteral("The table's customer could not be read"), std::current_exception());
    co_return std::nullopt;
  }
}

Task<void> showOnRegister(ProviderContainer* container, std::optional<QString> hostId) {
  const LifetimeWatch containerAlive = container->watch();
  if (!container->exists(billingControllerProvider)) {
    // The register, once opened, restores the order of the table selected.
    co_await container->notifier(selectedBillingTableIdProvider)->select(hostId);
    co_return;
  }
  std::optional<HeldCart> session;
  if (hostId) {
    Task<std::optional<HeldCart>> loading = container->read(heldBillsRepositoryProvider)->loadTableSession(*hostId);
    session = co_await std::move(loading);
    // Shown empty, the next write-back would store the empty cart over the order.
    if (session && !session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
    if (!containerAlive.alive()) co_return;
  }
  std::shared_ptr<BillingController> register_ = container->notifier(billingControllerProvider);
  const BillingController::TableOrderHold loading = register_->holdTableOrder();
  register_->resetCartKeepTable();
  co_await container->notifier(selectedBillingTableIdProvider)->select(hostId);
  if (!containerAlive.alive()) co_return;
  // The register's own restore of a first pick ends first, so none lands in the cart after it was loaded.
  co_await register_->tableRestored();
  if (!containerAlive.alive() || !session || session->lines().empty()) co_return;
  register_->replaceCartContents(session->lines(), session->discount(), std::nullopt,
                                 orderTypeFromStorage(session->row().orderType));
  Task<std::optional<Customer>> reading = sessionCustomer(container, session->row().customerId);
  std::optional<Customer> customer = co_await std::move(reading);
  if (!customer || !containerAlive.alive()) co_return;
  container->notifier(selectedBillingCustomerProvider)->set(std::move(customer));
}

Task<void> openTable(const TableService* service, ProviderContainer* container, QString tableId) {
  const QString host = service->hostOf(tableId);
  const LifetimeWatch containerAlive = container->watch();
  co_await service->flushRegister();
  if (!containerAlive.alive()) co_return;
  co_await service->loadRegister(host);
  if (containerAlive.alive() && container->read(tableAutoStatusProvider))
    co_await container->notifier(diningTablesProvider)->setOccupied(host, true);
}

}  // namespace

Task<void> TableService::flushRegister() const { return writeRegisterBack(this, &container_); }

std::optional<BillingController::TableOrderHold> TableService::holdRegister() const {
  if (!container_.exists(billingControllerProvider)) return std::nullopt;
  return container_.notifier(billingControllerProvider)->holdTableOrder();
}

Task<void> TableService::openOnRegister(QString tableId) const {
  return openTable(this, &container_, std::move(tableId));
}

Task<void> TableService::loadRegister(std::optional<QString> hostId) const {
  return showOnRegister(&container_, std::move(hostId));
}

}  // namespace morvado
