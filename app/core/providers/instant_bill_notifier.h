// Instant bill mode: Quick pay in the cart saves and prints without the full
// checkout screen. Unlike the generic holders, a toggle made before the stored
// value arrives is overwritten by it, and a failed write reaches the caller.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_toggle_notifier.h"

#include <memory>

namespace morvado {

class InstantBillNotifier : public PrefToggleNotifier {
 public:
  static constexpr const char* kKey = "instant_bill_enabled";

  explicit InstantBillNotifier(std::shared_ptr<Preferences> preferences)
      : PrefToggleNotifier(QString::fromLatin1(kKey), true, QStringLiteral("instant bill mode"), std::move(preferences)) {}
};

extern const StateNotifierProvider<InstantBillNotifier> instantBillProvider;

}  // namespace morvado
