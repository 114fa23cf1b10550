// Where the items sheet reads and writes an item's wholesale price. The
// register passes the billing engine's price tiers; without one the sheet
// leaves wholesale prices alone (an empty WholesalePrice column on export).
#pragma once

#include "core/utils/task.h"

#include <cstdint>
#include <optional>

namespace morvado {

class WholesalePriceStore {
 public:
  virtual ~WholesalePriceStore() = default;
  virtual Task<std::optional<double>> wholesalePrice(std::int64_t itemId) = 0;
  // None, or a price of 0 or less, removes the item's price.
  virtual Task<void> setWholesalePrice(std::int64_t itemId, std::optional<double> price) = 0;
};

}  // namespace morvado
