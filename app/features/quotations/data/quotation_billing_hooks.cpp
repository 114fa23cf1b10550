// Quotations' part of billing: an estimate read as the cart it fills, and its
// conversion inside the bill's transaction (estimate_cart_hook.h,
// checkout_estimate_hook.h).
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/container_gone.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/checkout_estimate_hook.h"
#include "features/billing/data/estimate_cart_hook.h"
#include "features/quotations/data/quotation_cart_lines.h"
#include "features/quotations/data/quotation_repository.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <set>
#include <utility>

namespace morvado {

namespace {

// Both arguments are taken by value, so the coroutine owns the lines and keeps the database alive
// while it waits. The set drops repeated ids: an item on two lines is queried once. An item no
// longer in the catalogue has no entry in the result.
Task<LiveItems> catalogueRowsOf(std::shared_ptr<AppDatabase> database, std::vector<QuotationItem> lines) {
  std::set<std::int64_t> ids;
  for (const QuotationItem& line : lines) {
    if (line.itemId) ids.insert(*line.itemId);
  }
  LiveItems rows;
  // Without catalogue lines there is nothing to look up, and the query is skipped.
  if (ids.empty()) co_return rows;
  const ItemsTable& items = database->items();
  Task<std::vector<Item>> reading =
      database->select(items).where(items.id.isIn(std::vector<std::int64_t>(ids.begin(), ids.end()))).get();
  for (Item& item : co_await std::move(reading)) {
    // Copied out first, so that the key does not depend on an item being moved from.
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

// Reads the estimate, the category for typed lines and the current catalogue rows, in that order,
// then builds the cart from them. An unknown or already billed estimate gives nullopt before the
// other two reads.
Task<std::optional<EstimateCart>> estimateCartOf(ProviderContainer* container, std::int64_t quotationId) {
  // Taken before the first wait, while the container is known to exist. The providers read up to
  // then need no check.
  const LifetimeWatch containerAlive = container->watch();
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  Task<std::optional<QuotationWithItems>> reading =
      container->read(quotationRepositoryProvider)->getQuotationWithItems(quotationId);
  const std::optional<QuotationWithItems> quotation = co_await std::move(reading);
  if (!quotation || quotation->quotation.convertedBillId) co_return std::nullopt;
  Task<std::int64_t> readingCategory = typedLineCategoryOf(database);
  const std::int64_t typedLineCategory = co_await std::move(readingCategory);
  Task<LiveItems> readingRows = catalogueRowsOf(database, quotation->items);
  const LiveItems catalogueRows = co_await std::move(readingRows);
  // The container may have been destroyed during the reads, and the shop profile is still to be
  // read from it below.
  if (!containerAlive.alive()) throw ContainerGone();

  const Quotation& estimate = quotation->quotation;
  EstimateCart cart{.lines = quotationCartLines(quotation->items, catalogueRows, typedLineCategory,
                                                container->read(shopProfileProvider).pricesIncludeTax),
                    .customerId = estimate.customerId,
                    .customerName = estimate.customerName,
                    .customerPhone = estimate.customerPhone};
  // Derived from the finished cart lines, so those must be built first. If the lines come to 1,000
  // rupees and the estimate to 950, the bill discount is 50.
  cart.discount = quotationBillDiscount(cart.lines, Money::clampedFromRupees(estimate.totalAmount));
  co_return cart;
}

// Inside the transaction, so one estimate never becomes two bills.
Task<void> markEstimateBilled(Transaction tx, std::shared_ptr<AppDatabase> database, std::int64_t quotationId,
                              std::int64_t billId) {
  const QuotationsTable& quotations = database->quotations();
  Task<std::optional<Quotation>> reading =
      tx.select(quotations).where(quotations.id.equals(quotationId)).getSingleOrNull();
  const std::optional<Quotation> estimate = co_await std::move(reading);
  if (!estimate) co_return;  // deleted meanwhile: the sale stands on its own
  // The flag is read again here because the estimate may have been billed after its cart was
  // filled. The throw leaves the bill's transaction without marking anything.
  if (estimate->convertedBillId) throw CheckoutRefused("This estimate has already been billed");
  // Building the repository on `tx` makes the update part of the bill's transaction. The temporary
  // is gone before the wait below, which works because markConverted hands its executor by value
  // to the coroutine that does the update.
  Task<bool> marking = QuotationRepository(tx).markConverted(quotationId, billId);
  co_await std::move(marking);
}

}  // namespace

const Provider<EstimateCartHook> estimateCartHookProvider{
    "estimateCartHookProvider", [](Ref& ref) {
      ProviderContainer* container = &ref.container();
      // The lambda keeps the container pointer and not `ref`, which is only a parameter of this
      // building call.
      return EstimateCartHook{.cartOf = [container](std::int64_t quotationId) {
        return estimateCartOf(container, quotationId);
      }};
    }};

const CheckoutEstimateHook checkoutEstimateHook{.markBilled = markEstimateBilled};

}  // namespace morvado
