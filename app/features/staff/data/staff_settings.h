// The staff switches the settings show: whether the register asks for a staff
// PIN, and whether cash-drawer shifts are kept.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

extern const StateNotifierProvider<PrefBoolNotifier> staffLoginEnabledProvider;

extern const StateNotifierProvider<PrefBoolNotifier> shiftManagementEnabledProvider;

}  // namespace morvado
