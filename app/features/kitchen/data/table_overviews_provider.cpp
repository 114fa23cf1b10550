/*
 * Reads held carts and open tickets as a pair and turns them into table overviews, either live or
 * once. The live path starts at a database watch that serves only as a signal: each signal starts
 * a fresh read of both, and the newest read reaches tableOrdersProvider. tableOverviewsProvider
 * then combines that value with the table list. The one-time path skips the watch and waits for
 * the table list to load before it reads the orders.
 */
#include "features/kitchen/data/table_overviews_provider.h"

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/kitchen/data/kot_tickets.h"

namespace morvado {

namespace {

// The reads of one watch: only the latest is delivered, and nothing once the listener left.
struct TableOrdersWatch {
  // The number of the newest read started; a read carrying a lower number is out of date.
  int latest = 0;
  bool cancelled = false;
  Subscription changes;
};

// Everything is taken by value because the read may still be running after the callback that
// started it has returned.
Task<void> deliverTableOrders(std::shared_ptr<AppDatabase> database, std::shared_ptr<const HeldBillsRepository> heldBills,
                              int emission, std::shared_ptr<TableOrdersWatch> watch, Stream<TableOrders>::OnData onData,
                              Stream<TableOrders>::OnError onError) {
  TableOrders orders;
  std::exception_ptr failure;
  try {
    Task<TableOrders> reading = readTableOrders(std::move(database), std::move(heldBills));
    orders = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  // Checked after the read, as both can change while it runs. If change 2 arrives during read 1,
  // latest is 2 and read 1 ends here with emission 1, its error dropped along with its data.
  if (watch->cancelled || emission != watch->latest) co_return;
  if (failure) {
    onError(failure);
  } else {
    onData(orders);
  }
}

// Waits for the table list first, as an unloaded list would give no overviews. The list is read
// again after the orders arrive, so a table changed meanwhile shows as it is now.
Task<std::vector<TableOverview>> overviewsNow(ProviderContainer* container) {
  std::shared_ptr<DiningTablesNotifier> tables = container->notifier(diningTablesProvider);
  co_await tables->loaded();
  Task<TableOrders> reading =
      readTableOrders(container->read(appDatabaseProvider), container->read(heldBillsRepositoryProvider));
  const TableOrders orders = co_await std::move(reading);
  co_return buildTableOverviews(container->read(diningTablesProvider), orders.sessions, orders.openKots);
}

}  // namespace

Task<TableOrders> readTableOrders(std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<const HeldBillsRepository> heldBills) {
  // A write that falls between the two reads makes the watch read both again.
  Task<std::vector<HeldCart>> sessions = heldBills->readAll();
  Task<std::vector<KotTicket>> tickets = openTableKots(*database);
  TableOrders orders;
  orders.sessions = co_await std::move(sessions);
  orders.openKots = co_await std::move(tickets);
  co_return orders;
}

Stream<TableOrders> watchTableOrders(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<const HeldBillsRepository> heldBills) {
  return Stream<TableOrders>([database, heldBills](Stream<TableOrders>::OnData onData,
                                                   Stream<TableOrders>::OnError onError) {
    auto watch = std::make_shared<TableOrdersWatch>();
    // The row selected means nothing; the two table names are what tie the watch to changes of
    // sessions and tickets.
    watch->changes =
        database->customSelect(QStringLiteral("SELECT 1"), {}, {QStringLiteral("held_bills"), QStringLiteral("kot_tickets")})
            .watch()
            .listen(
                [database, heldBills, watch, onData, onError](const std::vector<QueryRow>&) {
                  // The counter goes up before the read starts, which makes reads still running
                  // out of date at once.
                  spawn(deliverTableOrders(database, heldBills, ++watch->latest, watch, onData, onError));
                },
                onError);
    // The flag stops a read that is already running, while cancelling the subscription stops new
    // ones. Both are needed for the listener to hear nothing more.
    return Subscription([watch] {
      watch->cancelled = true;
      watch->changes.cancel();
    });
  });
}

const StreamProvider<TableOrders> tableOrdersProvider{
    "tableOrdersProvider",
    [](Ref& ref) {
      return watchTableOrders(ref.watch(appDatabaseProvider), ref.watch(heldBillsRepositoryProvider));
    },
    Disposal::AutoDispose};

// The task keeps a pointer to the container, which must therefore outlive it.
Task<std::vector<TableOverview>> loadTableOverviews(ProviderContainer& container) {
  return overviewsNow(&container);
}

const Provider<std::vector<TableOverview>> tableOverviewsProvider{
    "tableOverviewsProvider",
    [](Ref& ref) {
      // Static, so the reference below cannot dangle when the fallback is used.
      static const TableOrders none;
      const TableOrders& orders = ref.watch(tableOrdersProvider).valueOr(none);
      // As long as there is no value, the listed tables come out without session, lines or
      // tickets.
      return buildTableOverviews(ref.watch(diningTablesProvider), orders.sessions, orders.openKots);
    },
    Disposal::AutoDispose};

}  // namespace morvado
