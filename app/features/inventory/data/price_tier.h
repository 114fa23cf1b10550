// Which of an item's prices a sale is billed at: its price, or its wholesale
// price where it has one (item_price_tier_service.h). The register's choice is
// kept in billing's billing_price_mode.h.
#pragma once

namespace morvado {

enum class BillingPriceMode { retail, wholesale };

}  // namespace morvado
