// Wholesale prices: a second unit price an item may have beside its retail
// price, kept in the preference wholesale_price_by_item_id_v1 as one JSON
// object from item id to price (only prices above 0):
//
//   {"12":80.0,"31":42.5}
//
//   co_await tiers->setWholesalePrice(12, 80.0);
//   double price = co_await tiers->resolveUnitPrice(item, BillingPriceMode::wholesale);
//
// A stored text that is no JSON object counts as no prices; the next write
// replaces it. Every write raises changes(), so price lists read again.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/utils/preferences.h"
#include "core/utils/stream.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/inventory/data/price_tier.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace morvado {

inline constexpr char kWholesalePricesKey[] = "wholesale_price_by_item_id_v1";

using WholesalePrices = std::map<std::int64_t, double>;

class ItemPriceTierService {
 public:
  explicit ItemPriceTierService(std::shared_ptr<Preferences> preferences);

  // The stored value as a number (a text is read as one); none without an entry.
  Task<std::optional<double>> getWholesalePrice(std::int64_t itemId) const;
  // None or a price not above 0 removes the item's entry. Throws when the
  // store could not be written (the price still applies for this run).
  Task<void> setWholesalePrice(std::int64_t itemId, std::optional<double> price) const;
  // The wholesale price in wholesale mode when the item has one above 0; else the item's price.
  Task<double> resolveUnitPrice(Item item, BillingPriceMode mode) const;
  // Every entry with an integer key and a price above 0.
  Task<WholesalePrices> allWholesalePrices() const;

  // How many writes there have been; listeners hear of each.
  int changes() const { return shared_->changes; }
  Subscription listenToChanges(std::function<void(const int&)> listener) const;

 private:
  struct Shared {
    std::shared_ptr<Preferences> preferences;
    int changes = 0;
    Broadcaster<int> changed;
  };
  static Task<std::optional<double>> readPrice(std::shared_ptr<Shared> shared, std::int64_t itemId);
  static Task<double> resolve(std::shared_ptr<Shared> shared, Item item, BillingPriceMode mode);
  static Task<void> writePrice(std::shared_ptr<Shared> shared, std::int64_t itemId, std::optional<double> price);
  static Task<WholesalePrices> readAll(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
};

extern const Provider<std::shared_ptr<ItemPriceTierService>> itemPriceTierServiceProvider;

// Every wholesale price; read again after each write.
extern const FutureProvider<WholesalePrices> wholesalePricesProvider;

}  // namespace morvado
