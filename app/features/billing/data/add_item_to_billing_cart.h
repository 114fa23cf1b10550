// The one way the register's item grid, search, quick entry and scanner add an
// item: add-ons are asked for when the item has any, and a quantity (or a
// price preset) when the item is weighed or measured or has presets; a count
// item without presets goes in as one unit at once.
//
//   spawn(addItemToBillingCart(std::make_shared<RegisterPrompts>(screen), &container, item));
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/add_item_prompts.h"

#include <memory>

namespace morvado {

// Ends without adding when a prompt is cancelled or the screen has gone away.
// Database errors reach the caller.
Task<void> addItemToBillingCart(std::shared_ptr<AddItemPrompts> screen, ProviderContainer* container, Item item);

}  // namespace morvado
