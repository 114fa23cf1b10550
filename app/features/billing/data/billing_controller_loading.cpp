// The cart filled from stored data: a dining table's saved order when the
// table is picked, and an estimate that becomes a bill.
#include "features/billing/data/billing_controller.h"

#include "core/logging/app_log.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/estimate_cart_hook.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/register_table_hook.h"
#include "features/customers/data/customer_repository.h"

#include <utility>

namespace morvado {

// Waiters share one list whichever table they wait for; restoreTable wakes them together when its
// count reaches 0.
Task<void> BillingController::tableRestored() {
  Completer<void> restored;
  // Taken before the completer may be moved into the list below.
  Task<void> waiting = restored.task();
  if (restoringTables_ == 0) {
    restored.complete();
  } else {
    restoreWaiters_.push_back(std::move(restored));
  }
  return waiting;
}

// A count and not a flag, because restores can overlap: with two running, the first to end goes
// from 2 to 1 and returns, and the second reaches 0 and wakes the waiters.
Task<void> BillingController::restoreTable(BillingController* self, LifetimeWatch alive, QString tableId) {
  // Counted while it reads; a restore dropped with the register (the app ending) is only uncounted.
  struct Restoring {
    BillingController* self;
    LifetimeWatch alive;
    bool counted = true;
    // Covers the ways out that skip the lines at the end, such as an exception or a coroutine
    // destroyed while it waits.
    ~Restoring() {
      if (counted && alive.alive()) --self->restoringTables_;
    }
  };
  ++self->restoringTables_;
  Restoring restoring{self, alive};
  co_await readTableIntoCart(self, alive, std::move(tableId));
  if (!alive.alive()) co_return;
  // Switched off before counting down by hand; otherwise the destructor would subtract a second
  // time and take 1 to -1.
  restoring.counted = false;
  if (--self->restoringTables_ > 0) co_return;
  // The list is emptied before anyone is woken, so a waiter that calls tableRestored again joins a
  // new list and not the one being walked.
  for (const Completer<void>& waiter : std::exchange(self->restoreWaiters_, {})) waiter.complete();
}

Task<void> BillingController::readTableIntoCart(BillingController* self, LifetimeWatch alive, QString tableId) {
  std::optional<HeldCart> held;
  try {
    Task<std::optional<HeldCart>> loading =
        self->container_.read(heldBillsRepositoryProvider)->loadTableSession(tableId);
    held = co_await std::move(loading);
  } catch (...) {
    AppLog::w(QStringLiteral("The saved order of table ") + tableId + QStringLiteral(" could not be read"),
              std::current_exception());
    // A failed read ends quietly with the cart as it was, so restoreTable still goes on to wake
    // its waiters.
    co_return;
  }
  if (!alive.alive() || !held) co_return;
  if (!held->isReadable()) {
    AppLog::w(QStringLiteral("The saved order of table ") + tableId + QStringLiteral(" stays saved: ") +
              held->readError());
    co_return;
  }
  // Only into an empty cart of the table still being billed.
  if (held->lines().empty() || !self->state().items.empty()) co_return;
  // The selection may have changed during the read: if T1 was picked and then T2, T1's late order
  // is dropped here.
  if (self->container_.read(registerTableHookProvider).selectedTableId() != tableId) co_return;
  self->replaceCartContents(held->lines(), held->discount(), std::nullopt,
                            orderTypeFromStorage(held->row().orderType));
}

Task<bool> BillingController::loadQuotationIntoCart(std::int64_t quotationId) {
  return loadQuotation(this, lifetimeWatch(), quotationId);
}

Task<bool> BillingController::loadQuotation(BillingController* self, LifetimeWatch alive, std::int64_t quotationId) {
  ProviderContainer& container = self->container_;
  Task<std::optional<EstimateCart>> reading = container.read(estimateCartHookProvider).cartOf(quotationId);
  std::optional<EstimateCart> estimate = co_await std::move(reading);
  if (!alive.alive() || !estimate || estimate->lines.empty()) co_return false;
  // A bill being paid keeps its cart; the estimate waits for the next one.
  if (!self->replaceCartContents(std::move(estimate->lines), estimate->discount, quotationId)) co_return false;

  // The cart is filled by now, so the answer is true from here on, whether or not a customer is
  // found.
  std::shared_ptr<CustomerRepository> customers = container.read(customerRepositoryProvider);
  // An id takes precedence over the phone. If it matches nobody, the phone is not tried and the
  // tag is left alone.
  if (estimate->customerId) {
    Task<std::optional<Customer>> finding = customers->getById(*estimate->customerId);
    std::optional<Customer> customer = co_await std::move(finding);
    if (alive.alive() && customer) self->tagCustomer(std::move(customer));
    co_return true;
  }
  const QString phone = estimate->customerPhone.value_or(QString()).trimmed();
  if (phone.isEmpty()) co_return true;
  Task<std::optional<Customer>> finding = customers->findByPhone(phone);
  std::optional<Customer> customer = co_await std::move(finding);
  if (!alive.alive()) co_return true;
  if (customer) {
    self->tagCustomer(std::move(customer));
  } else if (!estimate->customerName.value_or(QString()).trimmed().isEmpty()) {
    // A named customer who is not on file clears the tag, so the estimate's cart does not carry
    // somebody else. Without a name the tag is not touched.
    self->tagCustomer(std::nullopt);
  }
  co_return true;
}

}  // namespace morvado
