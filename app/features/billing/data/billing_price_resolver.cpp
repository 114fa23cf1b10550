/*
 * Builds the pricing function for the current mode: retail returns the item's own price, while
 * wholesale looks the id up in a captured price map.
 */
#include "features/billing/data/billing_price_resolver.h"

#include "features/billing/data/billing_price_mode.h"
#include "features/inventory/data/item_price_tier_service.h"

namespace morvado {

const Provider<BillingPriceResolver> billingPriceResolverProvider{
    "billingPriceResolverProvider", [](Ref& ref) -> BillingPriceResolver {
      if (ref.watch(billingPriceModeProvider) != BillingPriceMode::wholesale) {
        return [](const Item& item) { return item.price; };
      }
      // When the prices have no value, the map is empty and items keep their own price.
      const WholesalePrices prices = ref.watch(wholesalePricesProvider).valueOr({});
      return [prices](const Item& item) {
        const auto found = item.id > 0 ? prices.find(item.id) : prices.end();
        return found == prices.end() ? item.price : found->second;
      };
    }};

}  // namespace morvado
