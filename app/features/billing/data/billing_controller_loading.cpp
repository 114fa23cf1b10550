// The cart filled from stored data: a dining table's saved order when the
// table is picked, and an estimate that becomes a bill.
#include "features/billing/data/billing_controller.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/logging/app_log.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/quotation_cart_lines.h"
#include "features/customers/data/customer_repository.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/quotations/data/quotation_repository.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <set>
#include <utility>

namespace morvado {

namespace {

Task<LiveItems> catalogueRowsOf(std::shared_ptr<AppDatabase> database, std::vector<QuotationItem> lines) {
  std::set<std::int64_t> ids;
  for (const QuotationItem& line : lines) {
    if (line.itemId) ids.insert(*line.itemId);
  }
  LiveItems rows;
  if (ids.empty()) co_return rows;
  const ItemsTable& items = database->items();
  Task<std::vector<Item>> reading =
      database->select(items).where(items.id.isIn(std::vector<std::int64_t>(ids.begin(), ids.end()))).get();
  for (Item& item : co_await std::move(reading)) {
    const std::int64_t id = item.id;
    rows.emplace(id, std::move(item));
  }
  co_return rows;
}

// The category of typed lines: the first one the catalogue gives, or 1 without any.
Task<std::int64_t> typedLineCategoryOf(std::shared_ptr<AppDatabase> database) {
  Task<std::vector<Category>> reading = database->select(database->categories()).limit(1).get();
  const std::vector<Category> first = co_await std::move(reading);
  co_return first.empty() ? 1 : first.front().id;
}

}  // namespace

Task<void> BillingController::tableRestored() {
  Completer<void> restored;
  Task<void> waiting = restored.task();
  if (restoringTables_ == 0) {
    restored.complete();
  } else {
    restoreWaiters_.push_back(std::move(restored));
  }
  return waiting;
}

Task<void> BillingController::restoreTable(BillingController* self, LifetimeWatch alive, QString tableId) {
  // Counted while it reads; a restore dropped with the register (the app ending) is only uncounted.
  struct Restoring {
    BillingController* self;
    LifetimeWatch alive;
    bool counted = true;
    ~Restoring() {
      if (counted && alive.alive()) --self->restoringTables_;
    }
  };
  ++self->restoringTables_;
  Restoring restoring{self, alive};
  co_await readTableIntoCart(self, alive, std::move(tableId));
  if (!alive.alive()) co_return;
  restoring.counted = false;
  if (--self->restoringTables_ > 0) co_return;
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
  if (self->container_.read(selectedBillingTableIdProvider) != tableId) co_return;
  self->replaceCartContents(held->lines(), held->discount(), std::nullopt,
                            orderTypeFromStorage(held->row().orderType));
}

Task<bool> BillingController::loadQuotationIntoCart(std::int64_t quotationId) {
  return loadQuotation(this, lifetimeWatch(), quotationId);
}

Task<bool> BillingController::loadQuotation(BillingController* self, LifetimeWatch alive, std::int64_t quotationId) {
  ProviderContainer& container = self->container_;
  std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
  Task<std::optional<QuotationWithItems>> reading =
      container.read(quotationRepositoryProvider)->getQuotationWithItems(quotationId);
  const std::optional<QuotationWithItems> quotation = co_await std::move(reading);
  if (!alive.alive() || !quotation || quotation->quotation.convertedBillId) co_return false;
  Task<std::int64_t> readingCategory = typedLineCategoryOf(database);
  const std::int64_t typedLineCategory = co_await std::move(readingCategory);
  Task<LiveItems> readingRows = catalogueRowsOf(database, quotation->items);
  const LiveItems catalogueRows = co_await std::move(readingRows);
  if (!alive.alive()) co_return false;

  std::vector<CartItem> lines = quotationCartLines(quotation->items, catalogueRows, typedLineCategory,
                                                   container.read(shopProfileProvider).pricesIncludeTax);
  if (lines.empty()) co_return false;
  const Money discount = quotationBillDiscount(lines, Money::clampedFromRupees(quotation->quotation.totalAmount));
  // A bill being paid keeps its cart; the estimate waits for the next one.
  if (!self->replaceCartContents(std::move(lines), discount, quotationId)) co_return false;

  const Quotation& estimate = quotation->quotation;
  std::shared_ptr<CustomerRepository> customers = container.read(customerRepositoryProvider);
  if (estimate.customerId) {
    Task<std::optional<Customer>> finding = customers->getById(*estimate.customerId);
    std::optional<Customer> customer = co_await std::move(finding);
    if (alive.alive() && customer) self->tagCustomer(std::move(customer));
    co_return true;
  }
  const QString phone = estimate.customerPhone.value_or(QString()).trimmed();
  if (phone.isEmpty()) co_return true;
  Task<std::optional<Customer>> finding = customers->findByPhone(phone);
  std::optional<Customer> customer = co_await std::move(finding);
  if (!alive.alive()) co_return true;
  if (customer) {
    self->tagCustomer(std::move(customer));
  } else if (!estimate.customerName.value_or(QString()).trimmed().isEmpty()) {
    self->tagCustomer(std::nullopt);
  }
  co_return true;
}

}  // namespace morvado
