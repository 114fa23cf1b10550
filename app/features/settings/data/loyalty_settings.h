// Loyalty points: customers earn them on bills and redeem them at checkout.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

extern const StateNotifierProvider<PrefBoolNotifier> loyaltyEnabledProvider;

// The amount to spend for one point.
extern const StateNotifierProvider<PrefDoubleNotifier> loyaltySpendPerPointProvider;

// The money value of one point when it is redeemed.
extern const StateNotifierProvider<PrefDoubleNotifier> loyaltyPointValueProvider;

}  // namespace morvado
