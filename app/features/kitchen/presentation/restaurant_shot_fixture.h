// The busy restaurant the table and kitchen pictures of build/tools/shot are
// drawn over: eight tables with orders at every stage (one billed with its
// number, one running for over an hour, one with items the kitchen has not
// had), a merged pair, and kitchen tickets that are new, late, ready and
// cancelled.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/kitchen/data/kitchen_ticket.h"
#include "features/kitchen/data/table_overview.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvado {

// The whole seed as a fresh read gives it once every write landed.
struct RestaurantShotSeed {
  std::vector<TableOverview> tables;
  std::vector<KitchenTicket> tickets;
};

Task<void> seedRestaurantShot(ProviderContainer& container);
// Seeds, then awaits round trips to the database until `shown` holds for the
// seed: a screen that showed its first tables while the seed was still being
// written is drawn only once it shows all of it.
Task<void> settleRestaurantShot(ProviderContainer& container,
                                std::function<bool(const RestaurantShotSeed&)> shown);
// For the table screens: seeds, then waits until the table overviews they follow are those of the whole seed.
Task<void> settleRestaurantTables(ProviderContainer& container, QPointer<QWidget> screen);

}  // namespace morvado
