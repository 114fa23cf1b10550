// The live overview of every dining table, rebuilt whenever a table session, a
// KOT or the table list changes. Sessions and open tickets are read together
// after each change, so no list mixes the state before a merge with the state
// after it. Empty while the first list loads.
//
//   keepUntilDestroyed(this, container.listen(tableOverviewsProvider, [this](const auto&) { refresh(); }));
//   std::vector<TableOverview> now = co_await loadTableOverviews(container);   // read once, fresh
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/providers/stream_provider.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"
#include "features/billing/data/held_cart.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/table_overview.h"

#include <memory>
#include <vector>

namespace morvado {

class AppDatabase;
class HeldBillsRepository;

// What the overviews are made of, as one read of the database.
struct TableOrders {
  std::vector<HeldCart> sessions;   // every held row, oldest first
  std::vector<KotTicket> openKots;  // open tickets of tables, ascending id

  bool operator==(const TableOrders&) const = default;
};

Task<TableOrders> readTableOrders(std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<const HeldBillsRepository> heldBills);
// Again after every change of held_bills or kot_tickets; only the latest read is delivered.
Stream<TableOrders> watchTableOrders(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<const HeldBillsRepository> heldBills);

extern const StreamProvider<TableOrders> tableOrdersProvider;

extern const Provider<std::vector<TableOverview>> tableOverviewsProvider;

// The overviews as the database holds them now, with the table list as it is.
Task<std::vector<TableOverview>> loadTableOverviews(ProviderContainer& container);

}  // namespace morvado
