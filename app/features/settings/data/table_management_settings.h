// Restaurant mode: dining tables on, and Billing opens the table floor.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/provider.h"

#include <memory>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> tableManagementEnabledProvider{
    "tableManagementEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("table_management_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

inline const Provider<bool> tableManagementVisibleProvider{
    "tableManagementVisibleProvider", [](Ref& ref) { return ref.watch(tableManagementEnabledProvider); }};

}  // namespace morvado
