// The register's settings of the waiter link.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

// Waiter orders print a KOT of their new lines on this register.
extern const StateNotifierProvider<PrefBoolNotifier> waiterPrintKotProvider;

}  // namespace morvado
