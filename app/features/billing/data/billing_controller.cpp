/*
 * Holds the register's cart as one BillingState and publishes a changed copy for each edit. The
 * editing methods ask changesRefused() first, and changes to lines mostly pass through setLines.
 * Work that waits on the database runs in static coroutines, which take the controller as a plain
 * pointer and use a LifetimeWatch to learn whether it still exists after an await. Holding and
 * recalling raise storing_ while they wait, and a checkout is bracketed by beginCheckout and
 * endCheckout.
 */
#include "features/billing/data/billing_controller.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/register_table_hook.h"
#include "features/inventory/data/item_price_tier_service.h"
#include "domain/amount_checks.h"
#include "domain/quantity.h"
#include "domain/sell_unit.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace morvado {

namespace {

// A scanner that sends one code twice within this time adds one unit.
constexpr qint64 kDoubleScanMillis = 250;

}  // namespace

BillingController::BillingController(ProviderContainer& container)
    : StateNotifier(BillingState{}), container_(container) {
  const RegisterTableHook& tables = container.read(registerTableHookProvider);
  selectedTableId_ = tables.selectedTableId();
  // A table may already be selected when the controller is created; the callback registered below
  // reports changes only, so its cart is restored here.
  if (selectedTableId_) spawn(restoreTable(this, lifetimeWatch(), *selectedTableId_));
  selectedTable_ = tables.onSelectedTableIdChanged(
      [this](const std::optional<QString>& tableId) { onSelectedTableChanged(tableId); });
  tableOrderStored_ = tables.keepTableOrderStored(*this);
}

BillingController::~BillingController() = default;

// Going from no table to T1 restores T1's cart; going from T1 to T2, or from T1 to none, only
// records the new id.
void BillingController::onSelectedTableChanged(const std::optional<QString>& tableId) {
  // Switching from one table to another saves and loads carts itself; only a first pick restores.
  const bool firstPick = !selectedTableId_ && tableId;
  // This overwrites the old id, so firstPick has to be worked out before it.
  selectedTableId_ = tableId;
  if (firstPick) spawn(restoreTable(this, lifetimeWatch(), *tableId));
}

void BillingController::addItem(Item item, double quantity, std::vector<CartModifier> modifiers) {
  spawn(addItemAsync(this, lifetimeWatch(), std::move(item), std::move(modifiers), quantity));
}

// The arguments are taken by value because the coroutine can suspend long after the caller's
// variables are gone.
Task<void> BillingController::addItemAsync(BillingController* self, LifetimeWatch alive, Item item,
                                           std::vector<CartModifier> modifiers, double quantity) {
  if (self->changesRefused() || !std::isfinite(quantity) || quantity <= 0) co_return;
  const QDateTime now = self->container_.read(clockProvider)->now();
  // Items with modifiers skip the double-scan check, so adding the same one twice in quick
  // succession counts twice.
  if (modifiers.empty() && self->lastAddAt_ && self->lastAddItemId_ == item.id) {
    // A clock set back counts as a new scan, or the item could not be added until it caught up.
    const qint64 sinceLast = self->lastAddAt_->msecsTo(now);
    // A repeat after 100 ms is dropped, while one after 250 ms or at -500 ms is added.
    if (sinceLast >= 0 && sinceLast < kDoubleScanMillis) co_return;
  }
  // Noted before the price lookup waits, so a second scan that arrives during the lookup is
  // already recognised as a repeat.
  self->lastAddAt_ = now;
  self->lastAddItemId_ = item.id;

  const BillingPriceMode mode = self->container_.read(billingPriceModeProvider);
  Task<Item> pricing = itemForPriceMode(self, std::move(item), mode);
  const Item forMode = co_await std::move(pricing);
  // Both conditions can change during the lookup. The watch is asked first, because `self` must
  // not be touched once the controller is gone.
  if (!alive.alive() || self->changesRefused()) co_return;
  Item priced = itemWithModifiers(forMode, modifiers);

  // The lines are copied only after the wait, so edits made during the price lookup are kept.
  std::vector<CartItem> lines = self->state().items;
  // Ids below 1 never merge, so each such item gets its own line. For the others the name must
  // match too, which keeps differently named variants of one id apart.
  const auto same = priced.id < 1 ? lines.end() : std::find_if(lines.begin(), lines.end(), [&](const CartItem& line) {
    return line.item.id == priced.id && line.item.name == priced.name;
  });
  if (same != lines.end()) {
    *same = same->copyWith({.quantity = same->quantity + quantity});
  } else {
    // Worked out before `priced` is moved into the new line.
    const bool includesTax = self->linePriceIncludesTax(priced);
    lines.push_back({.item = std::move(priced),
                     .quantity = quantity,
                     .priceIncludesTax = includesTax,
                     .modifiers = std::move(modifiers)});
  }
  self->setLines(std::move(lines));
}

Task<Item> BillingController::itemForPriceMode(BillingController* self, Item item, BillingPriceMode mode) {
  // An item without a positive id keeps the price it came with, and no price tier is looked up.
  if (item.id <= 0) co_return item;
  Task<double> resolving = self->container_.read(itemPriceTierServiceProvider)->resolveUnitPrice(item, mode);
  const double price = co_await std::move(resolving);
  if (price != item.price) item.price = price;
  co_return item;
}

// Turns a preset into a line that counts packs: name, price, cost and discount are all restated
// per pack, and adding the same preset again raises the count by 1.
void BillingController::addPreset(const Item& item, const ItemPricePreset& preset) {
  const double packQuantity = preset.quantity;
  if (changesRefused() || !std::isfinite(packQuantity) || packQuantity <= 0) return;
  Item pack = item;
  pack.name = item.name + QStringLiteral(" (") + formatQtyNatural(sellUnitFromStorage(item.sellUnit), packQuantity) +
              QLatin1Char(')');
  pack.price = preset.price;
  // The quantity now counts packs, so the item's own unit no longer applies.
  pack.sellUnit = QStringLiteral("NOS");
  // A cost of 40 a kilogram becomes 20 for a pack of 0.5; an unknown cost stays unknown.
  pack.costPrice = item.costPrice ? std::optional<double>(*item.costPrice * packQuantity) : std::nullopt;
  // A bill keeps a discount to the paisa: 0.33 a kilogram off half a kilogram is 0.17 a pack.
  pack.discountAmount = clampedUnitPrice(item.discountAmount)
                            .timesRatio(Quantity::clampedFromDouble(packQuantity).thousandths(), Quantity::kPerUnit)
                            .rupees();

  std::vector<CartItem> lines = state().items;
  // Requiring presetQuantity keeps a pack from merging into an ordinary line that has the same id
  // and name.
  const auto same = std::find_if(lines.begin(), lines.end(), [&](const CartItem& line) {
    return line.item.id == pack.id && line.item.name == pack.name && line.presetQuantity;
  });
  if (same != lines.end()) {
    *same = same->copyWith({.quantity = same->quantity + 1});
  } else {
    const bool includesTax = linePriceIncludesTax(pack);
    lines.push_back(
        {.item = std::move(pack), .quantity = 1, .priceIncludesTax = includesTax, .presetQuantity = packQuantity});
  }
  setLines(std::move(lines));
}

void BillingController::updateQuantity(const Item& item, double quantity) {
  // NaN has to be caught here, since it compares false with 0 and would slip past the removal
  // test.
  if (changesRefused() || std::isnan(quantity)) return;
  // Zero and anything below it, negative infinity included, removes the line; positive infinity is
  // ignored further down.
  if (quantity <= 0) {
    removeItem(item);
    return;
  }
  if (!std::isfinite(quantity)) return;
  const int index = lineIndex(item);
  if (index < 0) return;
  std::vector<CartItem> lines = state().items;
  lines[index] = lines[index].copyWith({.quantity = quantity});
  setLines(std::move(lines));
}

void BillingController::removeItem(const Item& item) {
  if (changesRefused()) return;
  const int index = lineIndex(item);
  if (index < 0) return;
  std::vector<CartItem> lines = state().items;
  lines.erase(lines.begin() + index);
  setLines(std::move(lines));
}

void BillingController::overridePrice(const Item& item, double price) {
  if (changesRefused() || !std::isfinite(price)) return;
  const int index = lineIndex(item);
  if (index < 0) return;
  Item repriced = item;
  repriced.price = price;
  std::vector<CartItem> lines = state().items;
  // Quantity and modifiers stay with the line; only its item is replaced. The new price is not
  // marked as manual, so repricing the cart can replace it.
  lines[index] = lines[index].copyWith({.item = std::move(repriced)});
  setLines(std::move(lines));
}

void BillingController::setDiscount(Money amount) {
  if (changesRefused()) return;
  setState(state().copyWith({.discount = amount}));
}

void BillingController::redeemPoints(std::int64_t points, double pointValue) {
  if (changesRefused() || points < 0 || !std::isfinite(pointValue) || pointValue < 0) return;
  const BillingState& cart = state();
  const Money pointsDiscount = Money::clampedFromRupees(pointValue).times(points);
  // The old points share is taken out before the new one goes in, so redeeming again does not add
  // up. With a discount of 50, 100 points at 0.5 give 100; changing to 40 points gives 100 - 50 +
  // 20 = 70.
  setState(cart.copyWith({.discount = cart.discount - cart.pointsDiscount + pointsDiscount,
                          .pointsRedeemed = points,
                          .pointsDiscount = pointsDiscount}));
}

// Redeeming zero points removes just the points share: a discount of 70 with 20 from points
// returns to 50.
void BillingController::clearPointsRedemption() { redeemPoints(0, 0); }

void BillingController::setOrderType(std::optional<OrderType> orderType) {
  if (changesRefused()) return;
  // copyWith leaves a field alone when none is passed for it, so clearing the order type needs its
  // own flag.
  setState(state().copyWith({.orderType = orderType, .clearOrderType = !orderType}));
}

Task<void> BillingController::applyPriceMode(BillingPriceMode mode) {
  // Each call takes the next run number, by which an older run still waiting on the database
  // notices that it has been overtaken.
  return repriceLines(this, lifetimeWatch(), mode, ++repriceRuns_);
}

Task<void> BillingController::repriceLines(BillingController* self, LifetimeWatch alive, BillingPriceMode mode,
                                           int run) {
  if (self->changesRefused() || self->state().items.empty()) co_return;
  // A set, so an item on several lines is read and priced once. Packs are left out because their
  // price belongs to the preset.
  std::set<std::int64_t> ids;
  for (const CartItem& line : self->state().items) {
    if (line.item.id > 0 && !line.presetQuantity) ids.insert(line.item.id);
  }
  if (ids.empty()) co_return;
  std::shared_ptr<AppDatabase> database = self->container_.read(appDatabaseProvider);
  const ItemsTable& items = database->items();
  Task<std::vector<Item>> reading =
      database->select(items).where(items.id.isIn(std::vector<std::int64_t>(ids.begin(), ids.end()))).get();
  const std::vector<Item> rows = co_await std::move(reading);
  std::map<std::int64_t, Item> priced;
  for (const Item& row : rows) {
    // itemForPriceMode reads the container through `self`, so the watch is checked before each
    // lookup.
    if (!alive.alive()) co_return;
    Task<Item> pricing = itemForPriceMode(self, row, mode);
    priced.emplace(row.id, co_await std::move(pricing));
  }
  // A newer re-pricing wins; lines added meanwhile were priced in the new mode already.
  if (!alive.alive() || run != self->repriceRuns_ || self->changesRefused()) co_return;
  std::vector<CartItem> lines = self->state().items;
  for (CartItem& line : lines) {
    if (line.item.id <= 0 || line.presetQuantity) continue;
    const auto row = priced.find(line.item.id);
    // The row holds the plain item, so the line's modifiers are applied again. A line whose item
    // was not found keeps its price.
    if (row != priced.end()) line = line.copyWith({.item = itemWithModifiers(row->second, line.modifiers)});
  }
  self->setLines(std::move(lines));
}

bool BillingController::appendRemoteLines(std::vector<CartItem> lines) {
  // False tells the sender that nothing was added.
  if (changesRefused()) return false;
  setLines(mergeCartLines(state().items, lines));
  return true;
}

bool BillingController::replaceCartContents(std::vector<CartItem> lines, Money discount,
                                            std::optional<std::int64_t> activeQuotationId,
                                            std::optional<OrderType> orderType) {
  if (changesRefused()) return false;
  // Built fresh rather than copied, so fields not named here, the redeemed points among them, fall
  // back to their defaults.
  setState(BillingState{
      .items = std::move(lines), .discount = discount, .activeQuotationId = activeQuotationId, .orderType = orderType});
  return true;
}

// Also lets go of the table, which resetCartKeepTable leaves selected.
void BillingController::clearCart() {
  tagCustomer(std::nullopt);
  spawn(container_.read(registerTableHookProvider).selectTable(std::nullopt));
  resetCartKeepTable();
}

void BillingController::resetCartKeepTable() {
  tagCustomer(std::nullopt);
  // A checkout that clears its cart still holds the cart until it ends.
  setState(BillingState{.isProcessing = state().isProcessing});
}

Task<std::optional<std::int64_t>> BillingController::holdBill(QString label) {
  return holdLines(this, lifetimeWatch(), std::move(label));
}

Task<std::optional<std::int64_t>> BillingController::holdLines(BillingController* self, LifetimeWatch alive,
                                                               QString label) {
  // A copy, so what is written to the held bill does not depend on the live state during the wait.
  const BillingState cart = self->state();
  if (self->changesRefused() || cart.items.empty()) co_return std::nullopt;
  const std::optional<Customer>& customer = self->container_.read(selectedBillingCustomerProvider);
  const std::optional<std::int64_t> customerId = customer ? std::optional<std::int64_t>(customer->id) : std::nullopt;
  std::shared_ptr<HeldBillsRepository> heldBills = self->container_.read(heldBillsRepositoryProvider);
  // Until the row is written the cart stays as held, so nothing is added that the held bill lacks.
  self->storing_ = true;
  std::int64_t heldId = 0;
  try {
    Task<std::int64_t> holding =
        heldBills->hold(customerId, cart.items, std::move(label), cart.orderType, cart.discount - cart.pointsDiscount,
                        cart.activeQuotationId);
    heldId = co_await std::move(holding);
  } catch (...) {
    // After a failure the cart is left as it was and opened for changes again; the error goes on
    // to the caller.
    if (alive.alive()) self->storing_ = false;
    throw;
  }
  if (!alive.alive()) co_return heldId;
  self->storing_ = false;
  self->clearCart();
  co_return heldId;
}

Task<bool> BillingController::recallHeldBill(HeldCart held) { return recall(this, lifetimeWatch(), std::move(held)); }

Task<bool> BillingController::recall(BillingController* self, LifetimeWatch alive, HeldCart held) {
  std::vector<CartItem> lines = held.lines();  // an unreadable cart throws here, before anything changes
  if (self->changesRefused() || !self->state().items.empty()) co_return false;
  // Refers into `held`, which the coroutine owns, so it stays valid across the awaits.
  const HeldBill& row = held.row();
  self->storing_ = true;
  std::optional<Customer> customer;
  int deleted = 0;
  try {
    if (row.customerId) {
      // Read before the delete, so a failed customer lookup leaves the held bill in place.
      Task<std::optional<Customer>> reading =
          self->container_.read(customerRepositoryProvider)->getById(*row.customerId);
      customer = co_await std::move(reading);
    }
    // Deleted first: the cart is filled only once the bill is no longer held.
    Task<int> deleting = self->container_.read(heldBillsRepositoryProvider)->deleteHeldBill(row.id);
    deleted = co_await std::move(deleting);
  } catch (...) {
    if (alive.alive()) self->storing_ = false;
    throw;
  }
  if (!alive.alive()) co_return false;
  // Lowered before the cart is filled, since replaceCartContents asks changesRefused() itself.
  self->storing_ = false;
  // No row deleted means the bill was no longer held, for instance because it was recalled
  // elsewhere; the cart stays empty.
  if (deleted == 0) co_return false;
  // The estimate comes back with its cart: the bill's transaction refuses it once another bill converted it.
  self->replaceCartContents(std::move(lines), Money::clampedFromRupees(row.discount), row.quotationId,
                            orderTypeFromStorage(row.orderType));
  if (row.customerId) self->tagCustomer(std::move(customer));
  co_return true;
}

// Gives the cart to bill, already marked as processing, or none when it is empty or changes are
// refused. A caller that gets a state must call endCheckout, because resetCartKeepTable carries
// the mark over.
std::optional<BillingState> BillingController::beginCheckout() {
  if (changesRefused() || state().items.empty()) return std::nullopt;
  setState(state().copyWith({.isProcessing = true}));
  return state();
}

void BillingController::endCheckout() { setState(state().copyWith({.isProcessing = false})); }

// An exact match comes first, as several lines can share an id. The second search, by id and name,
// still finds a line whose price changed after the caller took its copy. Gives -1 when neither
// matches.
int BillingController::lineIndex(const Item& item) const {
  const std::vector<CartItem>& lines = state().items;
  auto found = std::find_if(lines.begin(), lines.end(), [&](const CartItem& line) { return line.item == item; });
  if (found == lines.end()) {
    found = std::find_if(lines.begin(), lines.end(),
                         [&](const CartItem& line) { return line.item.id == item.id && line.item.name == item.name; });
  }
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

void BillingController::setLines(std::vector<CartItem> lines) {
  setState(state().copyWith({.items = std::move(lines)}));
}

bool BillingController::linePriceIncludesTax(const Item& item) const {
  // Either flag is enough: the shop's setting makes an item tax-inclusive even if its own flag is
  // off.
  return item.priceIncludesTax || container_.read(shopProfileProvider).pricesIncludeTax;
}

// The customer lives in a provider of its own, outside BillingState, so replacing the state does
// not clear it.
void BillingController::tagCustomer(std::optional<Customer> customer) {
  container_.notifier(selectedBillingCustomerProvider)->set(std::move(customer));
}

const StateNotifierProvider<BillingController> billingControllerProvider{
    "billingControllerProvider", [](Ref& ref) { return std::make_shared<BillingController>(ref.container()); }};

}  // namespace morvado
