// The small tea-shop catalogue the stock pictures of build/tools/shot are
// drawn over: a few tracked ingredients (one low, one out), a made-to-order
// dish with its recipe, and some stock movements.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <cstdint>
#include <functional>

namespace morvado {

// Seeds the catalogue; gives the dish's id.
Task<std::int64_t> seedStockShotCatalogue(ProviderContainer& container);
// Awaits round trips to the database until `done` holds: the screen's watches
// have had their turn by then.
Task<void> untilShown(ProviderContainer& container, std::function<bool()> done);

}  // namespace morvado
