// The busy restaurant the table and kitchen pictures of build/tools/shot are
// drawn over: eight tables with orders at every stage (one billed with its
// number, one running for over an hour, one with items the kitchen has not
// had), a merged pair, and kitchen tickets that are new, late, ready and
// cancelled.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <functional>

namespace morvado {

Task<void> seedRestaurantShot(ProviderContainer& container);
// Seeds, then awaits round trips to the database until `shown` holds.
Task<void> settleRestaurantShot(ProviderContainer& container, std::function<bool()> shown);

}  // namespace morvado
