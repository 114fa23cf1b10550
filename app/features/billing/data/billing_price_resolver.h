// The unit price a screen shows for an item in the register's price mode
// (billing_price_mode.h): its wholesale price in wholesale mode where it has one
// (catalogue items only, item_price_tier_service.h), else its price. Read again
// when the mode or a wholesale price changes.
//
//   double shown = container.read(billingPriceResolverProvider)(item);
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider.h"

#include <functional>

namespace morvado {

using BillingPriceResolver = std::function<double(const Item&)>;

extern const Provider<BillingPriceResolver> billingPriceResolverProvider;

}  // namespace morvado
