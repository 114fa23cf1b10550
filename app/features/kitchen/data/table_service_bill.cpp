/*
 * Builds the printable bill of a table's running order and records when it was printed. preBill
 * flushes the register, loads the stored order of the host table, reserves a bill number, looks up
 * the customer and computes the totals, and hands the result back as a BillWithItems marked
 * pending. Building and marking are separate calls, so asking for a bill does not count it as
 * printed. Every step may suspend, so the container is checked again after a wait before anything
 * more is read from it.
 */
#include "core/providers/container_gone.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/bill_number_service.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/customers/data/customer_repository.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/customer_module_settings.h"

namespace morvado {

namespace {

const char kNoOrderToBill[] = "This table has no order to bill.";

// The number the table keeps: drawn at its first pre-bill, the same for every reprint and its checkout.
Task<std::int64_t> reservedNumberOf(ProviderContainer* container, HeldBill session) {
  // A reprint ends here: no new plan is drawn and nothing is written.
  if (session.reservedBillNumber) co_return *session.reservedBillNumber;
  const LifetimeWatch containerAlive = container->watch();
  Task<BillNumberPlan> planning = container->read(billNumberServiceProvider)->plan();
  const BillNumberPlan plan = co_await std::move(planning);
  if (!containerAlive.alive()) throw ContainerGone();
  // The session must carry a table id, which holds for one loaded by table as preBill does. An
  // empty answer means there was no order left to keep the number.
  Task<std::optional<std::int64_t>> keeping = container->read(heldBillsRepositoryProvider)
                                                  ->reserveBillNumber(*session.tableId, plan,
                                                                      container->read(clockProvider)->now());
  const std::optional<std::int64_t> kept = co_await std::move(keeping);
  if (!kept) throw TableStateError(kNoOrderToBill);  // the order was settled or cancelled meanwhile
  co_return *kept;
}

Task<std::optional<Customer>> billCustomer(ProviderContainer* container, std::optional<std::int64_t> customerId) {
  // With the customer module hidden the bill carries no customer, even when the order has a
  // customer id.
  if (!customerId || !container->read(customerModuleVisibleProvider)) co_return std::nullopt;
  Task<std::optional<Customer>> reading = container->read(customerRepositoryProvider)->getById(*customerId);
  co_return co_await std::move(reading);
}

Task<BillWithItems> preBill(const TableService* service, ProviderContainer* container, QString tableId) {
  // A table merged into another is billed through its host, which holds the shared order.
  const QString host = service->hostOf(tableId);
  const LifetimeWatch containerAlive = container->watch();
  // The register may hold newer lines than the database, and the bill is built from the stored
  // order, so the cart is written back first.
  co_await service->flushRegister();
  if (!containerAlive.alive()) throw ContainerGone();
  Task<std::optional<HeldCart>> loading = container->read(heldBillsRepositoryProvider)->loadTableSession(host);
  const std::optional<HeldCart> session = co_await std::move(loading);
  // Tested before the empty check, so an unreadable order is reported as such and not as a table
  // without an order.
  if (session && !session->isReadable()) throw HeldCartReadError(session->readError().toStdString());
  if (!session || session->lines().empty()) throw TableStateError(kNoOrderToBill);
  if (!containerAlive.alive()) throw ContainerGone();

  // Reached only with at least one line, so a table without an order never uses up a number.
  Task<std::int64_t> numbering = reservedNumberOf(container, session->row());
  const std::int64_t billNumber = co_await std::move(numbering);
  if (!containerAlive.alive()) throw ContainerGone();
  Task<std::optional<Customer>> reading = billCustomer(container, session->row().customerId);
  const std::optional<Customer> customer = co_await std::move(reading);
  if (!containerAlive.alive()) throw ContainerGone();

  // Only lines and discount are filled in, since the totals are all that is taken from this state.
  const BillingState cart{.items = session->lines(), .discount = session->discount()};
  const CartTotals totals = cart.totals();
  BillWithItems bill;
  // The three customer fields are set together or stay empty together. The time is that of this
  // build, so a reprint carries its own time under the same number.
  bill.bill = Bill{.billDateTime = container->read(clockProvider)->now(),
                   .totalAmount = totals.total.rupees(),
                   .taxAmount = totals.taxAmount.rupees(),
                   .discountAmount = totals.totalDiscount.rupees(),
                   .paymentMode = QStringLiteral("Pending"),
                   .customerName = customer ? std::optional(customer->name) : std::nullopt,
                   .customerPhone = customer ? std::optional(customer->phone) : std::nullopt,
                   .customerId = customer ? std::optional(customer->id) : std::nullopt,
                   .isModified = false,
                   .billNumber = billNumber,
                   .orderType = session->row().orderType,
                   .tableLabel = service->labelFor(host)};
  for (const CartItem& line : session->lines()) bill.items.push_back(billItemOfLine(0, line));
  co_return bill;
}

Task<void> markPrinted(const TableService* service, ProviderContainer* container, QString tableId) {
  // Marks the host's order, the same one preBill read, even when the caller names a merged table.
  Task<void> marking = container->read(heldBillsRepositoryProvider)
                           ->markBillPrinted(service->hostOf(tableId), container->read(clockProvider)->now());
  co_await std::move(marking);
}

}  // namespace

Task<BillWithItems> TableService::tableBill(QString tableId) const {
  return preBill(this, &container_, std::move(tableId));
}

Task<void> TableService::markBillPrinted(QString tableId) const {
  return markPrinted(this, &container_, std::move(tableId));
}

}  // namespace morvado
