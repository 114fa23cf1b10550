/*
 * Answers a phone's reads from the database and the live register, and lines its orders up. The
 * work sits in free coroutines that take the container's address and their other arguments by
 * value, so a running task does not need the service object, but the container has to outlive it.
 * Orders share tail_: each call to placeOrder swaps in its own completer and waits for the one it
 * took out, then hands its lines to the shared WaiterOrderIntake.
 */
#include "features/waiter/data/waiter_order_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/core_providers.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/waiter/data/waiter_order_intake.h"
#include "features/waiter/data/waiter_register_access.h"
#include "features/waiter/data/waiter_table_snapshot.h"

#include <map>
#include <set>
#include <utility>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

bool sessionBilled(const HeldCart* session) { return session && session->row().billPrintedAt.has_value(); }

// An unreadable session shows as empty: its row stays for the counter to sort out.
std::vector<CartItem> sessionLines(const HeldCart* session) {
  if (!session || !session->isReadable()) return {};
  return session->lines();
}

// The live cart goes before the saved session, the same choice place makes, so a phone sees what
// the counter has in the cart right now. The id must be the host's, since the lines are kept
// there.
std::vector<CartItem> runningLines(const WaiterRegisterAccess& access, const QString& hostId, const HeldCart* session) {
  return access.isOpenOnRegister(hostId) ? access.registerLines() : sessionLines(session);
}

// Gives a snapshot for each dining table. One merged into another shows the host's lines under its
// own name: with t2 merged into t1, both carry what t1 holds.
Task<std::vector<WaiterTable>> readTables(ProviderContainer* container) {
  const WaiterRegisterAccess access(*container);
  Task<std::vector<DiningTable>> listing = access.diningTables();
  const std::vector<DiningTable> tables = co_await std::move(listing);
  Task<std::shared_ptr<const std::map<QString, HeldCart>>> reading = access.tableSessions();
  // Held until the end, because the session pointers below point into this map.
  const std::shared_ptr<const std::map<QString, HeldCart>> shared = co_await std::move(reading);
  const std::map<QString, HeldCart>& sessions = *shared;
  std::vector<WaiterTable> snapshots;
  snapshots.reserve(tables.size());
  for (const DiningTable& table : tables) {
    const QString hostId = table.mergedInto.value_or(table.id);
    const auto found = sessions.find(hostId);
    const HeldCart* session = found == sessions.end() ? nullptr : &found->second;
    snapshots.push_back(
        waiterTableSnapshot(table, runningLines(access, hostId, session), sessionBilled(session), false));
  }
  co_return snapshots;
}

// Unlike place, which answers with the host, this keeps the table that was asked for and takes
// only the lines and the billed mark from its host.
Task<WaiterTable> readTable(ProviderContainer* container, QString tableId) {
  const WaiterRegisterAccess access(*container);
  Task<std::vector<DiningTable>> listing = access.diningTables();
  const std::vector<DiningTable> tables = co_await std::move(listing);
  const DiningTable table = waiterTableById(tables, tableId);
  const QString hostId = access.hostOf(tableId);
  Task<std::optional<HeldCart>> reading = access.tableSession(hostId);
  const std::optional<HeldCart> session = co_await std::move(reading);
  const HeldCart* held = session ? &*session : nullptr;
  co_return waiterTableSnapshot(table, runningLines(access, hostId, held), sessionBilled(held), true);
}

Task<Json> readMenu(ProviderContainer* container) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  const CategoriesTable& categories = database->categories();
  const ItemsTable& items = database->items();
  const ItemModifiersTable& modifiers = database->itemModifiers();
  const std::vector<Category> categoryRows =
      co_await database->select(categories).where(categories.isActive.equals(true)).orderBy({categories.name.asc()}).get();
  const std::vector<Item> itemRows = co_await database->select(items)
                                         .where(items.isActive.equals(true))
                                         .orderBy({items.sortOrder.asc(), items.name.asc()})
                                         .get();
  const std::vector<ItemModifier> modifierRows =
      co_await database->select(modifiers).where(modifiers.isActive.equals(true)).orderBy({modifiers.id.asc()}).get();

  // Grouped once here so that no item needs a query of its own; the rows come by id, so each
  // item's add-ons do too.
  std::map<std::int64_t, std::vector<WaiterModifier>> modifiersByItem;
  for (const ItemModifier& modifier : modifierRows) {
    modifiersByItem[modifier.itemId].push_back(
        {.id = modifier.id, .name = modifier.name, .extraPrice = modifier.extraPrice});
  }
  const bool shopPricesIncludeTax = container->read(shopProfileProvider).pricesIncludeTax;
  std::set<std::int64_t> usedCategories;
  Json itemList = Json::array();
  for (const Item& item : itemRows) {
    usedCategories.insert(item.categoryId);
    const auto found = modifiersByItem.find(item.id);
    // An item out of stock is sent as not available, not left out. The tax rule is the one of
    // cartLinesOf; if they differed, lineTotal on the phone would part from the register's price.
    itemList.push_back(WaiterMenuItem{.id = item.id,
                                      .name = item.name,
                                      .price = item.price,
                                      .categoryId = item.categoryId,
                                      .available = item.unlimitedStock || item.stockQty > 0,
                                      .modifiers = found == modifiersByItem.end() ? std::vector<WaiterModifier>{}
                                                                                  : found->second,
                                      .tax = item.taxPercent,
                                      .taxIncl = item.priceIncludesTax || shopPricesIncludeTax,
                                      .discPct = item.discountPercent,
                                      .discAmt = item.discountAmount}
                           .toJson());
  }
  Json categoryList = Json::array();
  for (const Category& category : categoryRows) {
    if (usedCategories.count(category.id)) categoryList.push_back(WaiterCategory{category.id, category.name}.toJson());
  }
  Task<std::vector<WaiterTable>> listing = readTables(container);
  const std::vector<WaiterTable> tables = co_await std::move(listing);
  Json tableList = Json::array();
  for (const WaiterTable& table : tables) tableList.push_back(table.toJson());
  co_return Json{{"categories", std::move(categoryList)}, {"items", std::move(itemList)}, {"tables", std::move(tableList)}};
}

// One order after another: the next starts when this one ends, however it ends.
class OrderTurn {
 public:
  explicit OrderTurn(Completer<void> done) : done_(std::move(done)) {}
  OrderTurn(const OrderTurn&) = delete;
  OrderTurn& operator=(const OrderTurn&) = delete;
  // In the destructor so that a return and an exception both let the next order start; left
  // uncompleted, it would keep all later orders waiting.
  ~OrderTurn() { done_.complete(); }

 private:
  Completer<void> done_;
};

Task<WaiterOrderResult> placeInTurn(ProviderContainer* container, std::shared_ptr<WaiterOrderIntake> intake,
                                    Completer<void> before, Completer<void> mine, std::vector<WaiterOrderLine> lines,
                                    QString tableId, QString waiter) {
  // Made before the wait, so the turn is passed on even when the wait itself throws.
  const OrderTurn turn(std::move(mine));
  try {
    co_await before.task();
  } catch (const BrokenPromise&) {
    // The order before was dropped unplaced; this one goes on.
  }
  // Awaited here, not returned as a task: turn must live until the order is done, or two orders
  // could run at once.
  co_return co_await intake->place(container, std::move(lines), std::move(tableId), std::move(waiter));
}

}  // namespace

WaiterOrderIncomplete::WaiterOrderIncomplete(std::exception_ptr cause)
    : std::runtime_error("The order was only partly placed"), cause_(std::move(cause)) {}

WaiterOrderService::WaiterOrderService(ProviderContainer& container)
    : container_(container), intake_(std::make_shared<WaiterOrderIntake>()) {
  // No order precedes the first one, so it must find a completed tail or it would wait forever.
  tail_.complete();
}

Task<Json> WaiterOrderService::menu() const { return readMenu(&container_); }

Task<std::vector<WaiterTable>> WaiterOrderService::tables() const { return readTables(&container_); }

Task<WaiterTable> WaiterOrderService::table(QString tableId) const { return readTable(&container_, std::move(tableId)); }

Task<WaiterOrderResult> WaiterOrderService::placeOrder(std::vector<WaiterOrderLine> lines, QString tableId,
                                                       QString waiter) {
  // This is no coroutine: the check throws at the call itself, and an empty order takes no turn.
  if (lines.empty()) throw WaiterOrderException(QStringLiteral("The order is empty."), 400);
  Completer<void> mine;
  // Runs at the call, not at the first await, so the order of calls is the order of turns. For
  // orders A, B and C, B waits for A's completer and C for B's.
  Completer<void> before = std::exchange(tail_, mine);
  return placeInTurn(&container_, intake_, std::move(before), std::move(mine), std::move(lines), std::move(tableId),
                     std::move(waiter));
}

// The queue lives in the service object, so orders take turns only with those placed through the
// same instance.
const Provider<std::shared_ptr<WaiterOrderService>> waiterOrderServiceProvider{
    "waiterOrderServiceProvider", [](Ref& ref) { return std::make_shared<WaiterOrderService>(ref.container()); }};

}  // namespace morvado
