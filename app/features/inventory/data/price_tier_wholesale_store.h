// The items sheet's wholesale column kept in the billing engine's price
// tiers, so an imported wholesale price is the one the register bills.
//
//   auto wholesale = std::make_shared<PriceTierWholesaleStore>(container.read(itemPriceTierServiceProvider));
//   co_await ItemBulkIO::apply(db, plan, {.wholesale = wholesale});
#pragma once

#include "features/inventory/data/item_price_tier_service.h"
#include "features/inventory/data/wholesale_price_store.h"

#include <memory>

namespace morvado {

class PriceTierWholesaleStore : public WholesalePriceStore {
 public:
  explicit PriceTierWholesaleStore(std::shared_ptr<ItemPriceTierService> tiers) : tiers_(std::move(tiers)) {}

  Task<std::optional<double>> wholesalePrice(std::int64_t itemId) override {
    return tiers_->getWholesalePrice(itemId);
  }
  Task<void> setWholesalePrice(std::int64_t itemId, std::optional<double> price) override {
    return tiers_->setWholesalePrice(itemId, price);
  }

 private:
  std::shared_ptr<ItemPriceTierService> tiers_;
};

}  // namespace morvado
