// The customer module: shops that keep no customer records can hide it.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/provider.h"

#include <memory>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> customerModuleEnabledProvider{
    "customerModuleEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("customer_module_enabled"), true,
                                                ref.read(preferencesProvider));
    }};

// Whether the customer screens are offered (navigation, tour, "/customers").
inline const Provider<bool> customerModuleVisibleProvider{
    "customerModuleVisibleProvider", [](Ref& ref) { return ref.watch(customerModuleEnabledProvider); }};

}  // namespace morvado
