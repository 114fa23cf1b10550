// Whether billing asks for dine-in, takeaway or delivery (printed on receipts and KOTs).
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> orderTypeEnabledProvider{
    "orderTypeEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("order_type_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
