// BillingController: the holder of the register's one cart. Every change
// replaces the BillingState as a whole, so whatever watches it sees each step.
//
//   auto cart = container.notifier(billingControllerProvider);
//   cart->addItem(tea);                                  // a second scan within 250 ms is dropped
//   cart->updateQuantity(cart->state().items[0].item, 3);
//   std::optional<std::int64_t> held = co_await cart->holdBill(QStringLiteral("Bill #2"));
//
// While a checkout runs (state().isProcessing) or a hold or recall is being
// stored, changes to the cart are refused; only clearCart and
// resetCartKeepTable still work. When a dining table is picked for billing
// while the cart is empty, its saved order is restored into the cart; while a
// table is billed, its order is kept stored as the cart changes. The table
// comes through registerTableHookProvider (register_table_hook.h).
#pragma once

#include "core/database/generated/customers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/billing/data/billing_price_mode.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/cart_modifier.h"
#include "features/billing/data/checkout_result.h"
#include "features/billing/data/held_cart.h"
#include "domain/order_type.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

class BillingController : public StateNotifier<BillingState> {
 public:
  // The container gives the clock, the price mode, the shop profile, the
  // repositories and the register's table and customer.
  explicit BillingController(ProviderContainer& container);
  ~BillingController() override;

  // Starts the add and returns at once. Nothing is added for a quantity not
  // above 0, nor for the same item again within 250 ms unless it has add-ons.
  void addItem(Item item, double quantity = 1, std::vector<CartModifier> modifiers = {});
  // One more unit of a price preset ("Rice (500 g)" at the preset's price).
  void addPreset(const Item& item, const ItemPricePreset& preset);
  // 0 or less removes the line.
  void updateQuantity(const Item& item, double quantity);
  void removeItem(const Item& item);
  // Lasts until the line is re-priced by applyPriceMode.
  void overridePrice(const Item& item, double price);
  void setDiscount(Money amount);
  // Replaces an earlier redemption: its discount comes out of the bill discount first.
  void redeemPoints(std::int64_t points, double pointValue);
  void clearPointsRedemption();
  void setOrderType(std::optional<OrderType> orderType);
  // Re-prices the catalogue lines from their current rows in the given mode;
  // preset and typed lines keep their prices.
  Task<void> applyPriceMode(BillingPriceMode mode);
  // Lines from a waiter's phone, merged into the cart; false when refused.
  bool appendRemoteLines(std::vector<CartItem> lines);
  // A new cart of these lines, without points redeemed; false when refused.
  bool replaceCartContents(std::vector<CartItem> lines, Money discount,
                           std::optional<std::int64_t> activeQuotationId = std::nullopt,
                           std::optional<OrderType> orderType = std::nullopt);
  // Also untags the customer and leaves the register's table.
  void clearCart();
  // Untags the customer; the table stays selected.
  void resetCartKeepTable();

  // Parks the cart (with the tagged customer and the estimate it came from,
  // without the points discount) and clears it; gives the held bill's id, or none for an empty cart or
  // while changes are refused. A failed write throws and leaves the cart.
  Task<std::optional<std::int64_t>> holdBill(QString label);
  // Takes a parked bill back into the empty cart: the held row is deleted and
  // the cart filled as one step. False when the cart has lines, changes are
  // refused, or the bill was recalled already. A held cart that cannot be
  // read throws HeldCartReadError and stays held.
  Task<bool> recallHeldBill(HeldCart held);
  // Fills the cart from an estimate that was not converted yet and tags its
  // customer; false (and nothing changed) when there is nothing to load.
  Task<bool> loadQuotationIntoCart(std::int64_t quotationId);

  // Saves the cart as a bill: customer, staff, open shift and table filled in,
  // stock moved, then the customer's points, the table's release and a cleared
  // cart. None, with the cart as it was, when the cart is empty, a checkout is
  // already running or the bill could not be stored (the error is logged).
  // Once the bill is stored the checkout has succeeded whatever follows.
  Task<std::optional<CheckoutResult>> checkoutAndPrint(QString paymentMode,
                                                       std::optional<std::int64_t> customerId = std::nullopt,
                                                       std::optional<QString> customerName = std::nullopt,
                                                       std::optional<QString> customerPhone = std::nullopt);
  // Checkout: marks the cart as being paid and gives its snapshot; none for an
  // empty cart or while changes are refused (a second press does nothing).
  std::optional<BillingState> beginCheckout();
  void endCheckout();
  bool changesRefused() const { return state().isProcessing || storing_; }
  // The selected table's saved order is still being read into the cart: the
  // cart is not yet the table's, so nothing may be written back from it.
  bool restoringTable() const { return restoringTables_ > 0; }

  // Taken by a table operation that moves or replaces the order the cart
  // shows (a switch, a merge, a shift, a cancel): until it goes, the cart is
  // not the table's order, and nothing writes it back to a table.
  class TableOrderHold {
   public:
    TableOrderHold(TableOrderHold&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), alive_(other.alive_) {}
    TableOrderHold(const TableOrderHold&) = delete;
    TableOrderHold& operator=(const TableOrderHold&) = delete;
    TableOrderHold& operator=(TableOrderHold&&) = delete;
    ~TableOrderHold() {
      if (owner_ != nullptr && alive_.alive()) --owner_->tableOrderHolds_;
    }

   private:
    friend class BillingController;
    TableOrderHold(BillingController* owner, LifetimeWatch alive) : owner_(owner), alive_(std::move(alive)) {
      ++owner_->tableOrderHolds_;
    }
    BillingController* owner_;
    LifetimeWatch alive_;
  };
  TableOrderHold holdTableOrder() { return TableOrderHold(this, lifetimeWatch()); }
  // Nothing may write the cart back to its table now: a restore or a hold runs.
  bool tableOrderHeld() const { return restoringTables_ > 0 || tableOrderHolds_ > 0; }
  // Completes once no saved order is being read into the cart (at once when
  // none is), so what the cart holds then is the table's or the person's.
  Task<void> tableRestored();

 private:
  static Task<void> addItemAsync(BillingController* self, LifetimeWatch alive, Item item,
                                 std::vector<CartModifier> modifiers, double quantity);
  static Task<Item> itemForPriceMode(BillingController* self, Item item, BillingPriceMode mode);
  static Task<void> repriceLines(BillingController* self, LifetimeWatch alive, BillingPriceMode mode, int run);
  static Task<std::optional<std::int64_t>> holdLines(BillingController* self, LifetimeWatch alive, QString label);
  static Task<bool> recall(BillingController* self, LifetimeWatch alive, HeldCart held);
  static Task<bool> loadQuotation(BillingController* self, LifetimeWatch alive, std::int64_t quotationId);
  static Task<void> restoreTable(BillingController* self, LifetimeWatch alive, QString tableId);
  static Task<void> readTableIntoCart(BillingController* self, LifetimeWatch alive, QString tableId);
  static Task<std::optional<CheckoutResult>> checkout(BillingController* self, LifetimeWatch alive, QString paymentMode,
                                                      std::optional<std::int64_t> customerId,
                                                      std::optional<QString> customerName,
                                                      std::optional<QString> customerPhone);

  int lineIndex(const Item& item) const;
  void setLines(std::vector<CartItem> lines);
  bool linePriceIncludesTax(const Item& item) const;
  void tagCustomer(std::optional<Customer> customer);
  void onSelectedTableChanged(const std::optional<QString>& tableId);

  ProviderContainer& container_;
  // The double-scan guard: the last add that went through.
  std::optional<QDateTime> lastAddAt_;
  std::optional<std::int64_t> lastAddItemId_;
  bool storing_ = false;  // a hold or recall is being written
  int restoringTables_ = 0;
  int tableOrderHolds_ = 0;
  std::vector<Completer<void>> restoreWaiters_;  // tableRestored() callers, woken when the last restore ends
  int repriceRuns_ = 0;   // only the latest re-pricing applies
  std::optional<QString> selectedTableId_;
  Subscription selectedTable_;
  Subscription tableOrderStored_;
};

extern const StateNotifierProvider<BillingController> billingControllerProvider;

}  // namespace morvado
