// The register's price mode: retail prices, or wholesale prices where an item
// has one (inventory's item_price_tier_service.h). Kept under billing_price_mode
// by name; only the exact text "wholesale" selects wholesale.
//
//   container.notifier(billingPriceModeProvider)->setMode(BillingPriceMode::wholesale);
//   spawn(container.notifier(billingControllerProvider)->applyPriceMode(BillingPriceMode::wholesale));
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/inventory/data/price_tier.h"
#include "features/settings/data/stored_enum_names.h"

#include <memory>

namespace morvado {

inline constexpr EnumNames<BillingPriceMode, 2> kBillingPriceModeNames{{
    {BillingPriceMode::retail, "retail"},
    {BillingPriceMode::wholesale, "wholesale"},
}};

inline constexpr char kBillingPriceModeKey[] = "billing_price_mode";

// Starts as retail until the stored mode is read; a mode set before that wins.
class BillingPriceModeNotifier : public StateNotifier<BillingPriceMode> {
 public:
  explicit BillingPriceModeNotifier(std::shared_ptr<Preferences> preferences);

  // Shows the mode at once, then stores it; a failed write keeps it for this run.
  Task<void> setMode(BillingPriceMode mode);

 private:
  static Task<void> load(BillingPriceModeNotifier* self, LifetimeWatch alive);
  static Task<void> store(std::shared_ptr<Preferences> preferences, BillingPriceMode mode);

  std::shared_ptr<Preferences> preferences_;
  bool modeSet_ = false;
};

extern const StateNotifierProvider<BillingPriceModeNotifier> billingPriceModeProvider;

}  // namespace morvado
