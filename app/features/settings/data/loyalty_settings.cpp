/*
 * Provides the loyalty switch and the two rates, each under its own preference key. Turning
 * loyalty off does not touch the rates, so they are still there when it is turned on again.
 */
#include "features/settings/data/loyalty_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> loyaltyEnabledProvider{
    "loyaltyEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("loyalty_points_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

// With the default of 100, spending 1000 is worth 1000 / 100 = 10 points.
const StateNotifierProvider<PrefDoubleNotifier> loyaltySpendPerPointProvider{
    "loyaltySpendPerPointProvider", [](Ref& ref) {
      return std::make_shared<PrefDoubleNotifier>(QStringLiteral("loyalty_spend_per_point"), 100.0,
                                                  ref.read(preferencesProvider));
    }};

// With the default of 1.0, those 10 points are worth 10 when redeemed, which is 1% of the amount
// spent.
const StateNotifierProvider<PrefDoubleNotifier> loyaltyPointValueProvider{
    "loyaltyPointValueProvider", [](Ref& ref) {
      return std::make_shared<PrefDoubleNotifier>(QStringLiteral("loyalty_point_value"), 1.0,
                                                  ref.read(preferencesProvider));
    }};

}  // namespace morvado
