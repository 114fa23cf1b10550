/*
 * Fills the app with a sample restaurant and then holds the caller until a screen shows it. The
 * seed goes in one awaited step at a time: settings first, then tables, dishes, table sessions and
 * kitchen tickets, and last the table selected at the register. Session and ticket times are
 * offsets from a single clock reading, so their ages agree with one another. After seeding, the
 * settle functions read the tables and tickets back and test a caller's condition against them
 * between small database queries, giving up with an exception after a fixed number of tries.
 */
#include "features/kitchen/presentation/restaurant_shot_fixture.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/kitchen_service.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"

#include <stdexcept>

namespace morvado {

namespace {

// Bounds the wait in settleRestaurantShot, so a screen that never shows the seed ends in an
// exception instead of a hang.
constexpr int kMostRoundTrips = 200;

struct ShotDish {
  const char* name;
  double price;
};

// The order matters: the orders below name a dish by its position here, so {3, 2} means two Veg
// Biryani. A dish put in the middle would change the orders that use later positions; add new ones
// at the end.
constexpr ShotDish kShotDishes[] = {{"Masala Dosa", 120},  {"Filter Coffee", 40}, {"Paneer Tikka", 220},
                                    {"Veg Biryani", 180},  {"Gulab Jamun", 60},   {"Fresh Lime Soda", 50}};

// The dishes come back in the order of kShotDishes, which shotOrder depends on. Each Item is built
// from the values just inserted plus the new id, not read back from the database.
Task<std::vector<Item>> seedShotDishes(std::shared_ptr<AppDatabase> db) {
  Task<std::int64_t> addingCategory = db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Menu")));
  const std::int64_t category = co_await std::move(addingCategory);
  std::vector<Item> dishes;
  for (const ShotDish& dish : kShotDishes) {
    Task<std::int64_t> adding =
        db->insert(db->items(), ItemsCompanion::insert(QString::fromUtf8(dish.name), category, dish.price));
    const std::int64_t id = co_await std::move(adding);
    dishes.push_back(Item{.id = id, .name = QString::fromUtf8(dish.name), .categoryId = category,
                          .price = dish.price, .isActive = true, .sellUnit = QStringLiteral("NOS")});
  }
  co_return dishes;
}

// Each pair is a position in `dishes` and a quantity, so {{0, 2}, {1, 3}} gives two Masala Dosa
// and three Filter Coffee. The position is not checked and must be within the list; the quantity
// passes through as it is, fractions and negatives included.
std::vector<CartItem> shotOrder(const std::vector<Item>& dishes, std::initializer_list<std::pair<int, double>> lines) {
  std::vector<CartItem> order;
  for (const auto& [dish, quantity] : lines) order.push_back(CartItem{.item = dishes[dish], .quantity = quantity});
  return order;
}

// `lines` is what the table has ordered and `sent` is what counts as already given to the kitchen;
// a difference between them is what is still to be sent. The save comes first because the later
// calls name only the table and work on the session it wrote.
Task<void> seedShotSession(std::shared_ptr<HeldBillsRepository> heldBills, QString tableId, QString name,
                           std::vector<CartItem> lines, std::vector<CartItem> sent, QDateTime heldAt,
                           std::optional<std::int64_t> billNumber) {
  co_await heldBills->saveTableSession(tableId, name, lines, Money(), std::nullopt, OrderType::dineIn,
                                       HeldCartCodec::encode(sent));
  co_await heldBills->restartTableSession(tableId, heldAt, billNumber);
  // The bill is printed 40 minutes after the session began, so a billed session must start at
  // least that long ago or its print time lies in the future.
  if (billNumber) co_await heldBills->markBillPrinted(tableId, heldAt.addSecs(40 * 60));
}

// A ticket given no `table` gets neither a table id nor a label. `kitchenStatus` and `status` are
// stored separately, so a ticket can be cancelled while its kitchen status is still "new".
Task<void> seedShotTicket(std::shared_ptr<AppDatabase> db, std::int64_t kotNo, std::optional<QString> table,
                          std::vector<CartItem> lines, QDateTime createdAt, QString kitchenStatus, QString status,
                          bool addOn) {
  KotTicketsCompanion ticket = KotTicketsCompanion::insert(kotNo, HeldCartCodec::encode(lines));
  ticket.tableId = table ? std::optional<QString>(QStringLiteral("t1")) : std::nullopt;
  ticket.tableLabel = table;
  ticket.isAddOn = addOn;
  ticket.staffName = std::optional<QString>(QStringLiteral("Asha"));
  ticket.status = status;
  ticket.createdAt = createdAt;
  ticket.kitchenStatus = kitchenStatus;
  Task<std::int64_t> adding = db->insert(db->kotTickets(), std::move(ticket));
  co_await std::move(adding);
}

}  // namespace

// Tables t1 to t5 are used by id without being added here, so the loaded table list must already
// hold them.
Task<void> seedRestaurantShot(ProviderContainer& container) {
  co_await container.notifier(tableManagementEnabledProvider)->setEnabled(true);
  co_await container.notifier(kotEnabledProvider)->setEnabled(true);
  co_await container.notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::none);
  std::shared_ptr<DiningTablesNotifier> tables = container.notifier(diningTablesProvider);
  // The list is loaded before it is edited, because the updates below refer to tables that are
  // already in it.
  co_await tables->loaded();
  co_await tables->updateTable(QStringLiteral("t1"), QStringLiteral("Table 1"), 4);
  co_await tables->updateTable(QStringLiteral("t4"), QStringLiteral("Table 4"), 6);
  co_await tables->addTable(QStringLiteral("Patio 1"), 2);
  co_await tables->addTable(QStringLiteral("Family Room"), 10);
  // This merge is why the tickets below are labelled "Table 1 + Table 3".
  co_await tables->setMergedInto(QStringLiteral("t3"), QStringLiteral("t1"));

  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  const std::vector<Item> dishes = co_await seedShotDishes(db);
  const QDateTime now = container.read(clockProvider)->now();
  std::shared_ptr<HeldBillsRepository> heldBills = container.read(heldBillsRepositoryProvider);
  // Three coffees are ordered but only two are marked sent, which leaves one coffee the kitchen
  // has not had.
  co_await seedShotSession(heldBills, QStringLiteral("t1"), QStringLiteral("Table 1"),
                           shotOrder(dishes, {{0, 2}, {1, 3}, {2, 1}}), shotOrder(dishes, {{0, 2}, {1, 2}, {2, 1}}),
                           now.addSecs(-25 * 60), std::nullopt);
  // The billed table: it began 50 minutes ago and its bill 42 was printed 40 minutes later, so 10
  // minutes ago.
  co_await seedShotSession(heldBills, QStringLiteral("t2"), QStringLiteral("Table 2"),
                           shotOrder(dishes, {{3, 2}, {5, 2}}), shotOrder(dishes, {{3, 2}, {5, 2}}),
                           now.addSecs(-50 * 60), 42);
  // Running for 75 minutes and not billed, with a fractional quantity of 2.5 among its lines.
  co_await seedShotSession(heldBills, QStringLiteral("t5"), QStringLiteral("Table 5"),
                           shotOrder(dishes, {{3, 1}, {4, 2.5}}), shotOrder(dishes, {{3, 1}, {4, 2.5}}),
                           now.addSecs(-75 * 60), std::nullopt);

  // Tickets 1 and 2 together carry the lines that the Table 1 session above counts as sent, so
  // change them together.
  co_await seedShotTicket(db, 1, QStringLiteral("Table 1 + Table 3"), shotOrder(dishes, {{0, 2}, {1, 2}}),
                          now.addSecs(-22 * 60), QStringLiteral("preparing"), QStringLiteral("open"), false);
  co_await seedShotTicket(db, 2, QStringLiteral("Table 1 + Table 3"), shotOrder(dishes, {{2, 1}}),
                          now.addSecs(-2 * 60), QStringLiteral("new"), QStringLiteral("open"), true);
  // The one ticket without a table.
  co_await seedShotTicket(db, 3, std::nullopt, shotOrder(dishes, {{5, 2}}), now.addSecs(-9 * 60),
                          QStringLiteral("ready"), QStringLiteral("open"), false);
  // The one ticket with a negative quantity, a single Filter Coffee at -1.
  co_await seedShotTicket(db, 4, QStringLiteral("Table 1 + Table 3"), shotOrder(dishes, {{1, -1}}),
                          now.addSecs(-4 * 60), QStringLiteral("new"), QStringLiteral("open"), false);
  co_await seedShotTicket(db, 5, QStringLiteral("Patio 1"), shotOrder(dishes, {{4, 2}}), now.addSecs(-12 * 60),
                          QStringLiteral("new"), QStringLiteral("cancelled"), false);
  // The register is open on Table 1, as it is while the cashier takes its order.
  container.notifier(billingControllerProvider);
  // Selected last, once the session and tickets of Table 1 are stored.
  co_await container.notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t1"));
}

// `shown` is tested before each query, so a screen that is already complete costs no round trip.
// An exception from seeding or reading, or from `shown` itself, reaches whoever awaits the task.
Task<void> settleRestaurantShot(ProviderContainer& container, std::function<bool(const RestaurantShotSeed&)> shown) {
  co_await seedRestaurantShot(container);
  RestaurantShotSeed seed;
  // Read only after the whole seed is written, so a screen is compared with the finished state and
  // not with a half-written one.
  Task<std::vector<TableOverview>> readingTables = loadTableOverviews(container);
  seed.tables = co_await std::move(readingTables);
  Task<std::vector<KitchenTicket>> readingTickets = container.read(kitchenServiceProvider)->open();
  seed.tickets = co_await std::move(readingTickets);
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  for (int trip = 0; trip < kMostRoundTrips; ++trip) {
    if (shown(seed)) co_return;
    // The rows are dropped; awaiting the query is the point, since it gives the screen's own
    // pending work a chance to run before the next test.
    co_await db->select(db->categories()).limit(1).get();
  }
  throw std::runtime_error("the restaurant screen did not show its tables");
}

// A screen that has been destroyed counts as shown, which ends the wait instead of running it to
// the limit. The test compares the provider's overviews with the seed and does not look at the
// widget's contents. The container is held by reference and must outlive the task.
Task<void> settleRestaurantTables(ProviderContainer& container, QPointer<QWidget> screen) {
  return settleRestaurantShot(container, [screen, &container](const RestaurantShotSeed& seed) {
    return !screen || container.read(tableOverviewsProvider) == seed.tables;
  });
}

}  // namespace morvado
