// The register's settings of the waiter link.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

// Waiter orders print a KOT of their new lines on this register.
inline const StateNotifierProvider<PrefBoolNotifier> waiterPrintKotProvider{
    "waiterPrintKotProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("waiter_print_kot"), true,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
