// Whether billing asks for dine-in, takeaway or delivery (printed on receipts and KOTs).
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

extern const StateNotifierProvider<PrefBoolNotifier> orderTypeEnabledProvider;

}  // namespace morvado
