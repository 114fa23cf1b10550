// Loyalty points: customers earn them on bills and redeem them at checkout.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> loyaltyEnabledProvider{
    "loyaltyEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("loyalty_points_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

// The amount to spend for one point.
inline const StateNotifierProvider<PrefDoubleNotifier> loyaltySpendPerPointProvider{
    "loyaltySpendPerPointProvider", [](Ref& ref) {
      return std::make_shared<PrefDoubleNotifier>(QStringLiteral("loyalty_spend_per_point"), 100.0,
                                                  ref.read(preferencesProvider));
    }};

// The money value of one point when it is redeemed.
inline const StateNotifierProvider<PrefDoubleNotifier> loyaltyPointValueProvider{
    "loyaltyPointValueProvider", [](Ref& ref) {
      return std::make_shared<PrefDoubleNotifier>(QStringLiteral("loyalty_point_value"), 1.0,
                                                  ref.read(preferencesProvider));
    }};

}  // namespace morvado
