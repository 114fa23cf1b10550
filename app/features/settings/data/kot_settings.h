// Kitchen order tickets: whether they are used, and when they print.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "features/settings/data/setting_notifier.h"

#include <memory>

namespace morvado {

// "Send KOT" in the cart and kitchen printing.
class KotEnabledNotifier : public EnabledSettingNotifier {
 public:
  explicit KotEnabledNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("kot_enabled"), false, std::move(preferences)) {}
};

extern const StateNotifierProvider<KotEnabledNotifier> kotEnabledProvider;

// A KOT printed right after the bill, with the same bill number.
class KotPrintOnCheckoutNotifier : public EnabledSettingNotifier {
 public:
  explicit KotPrintOnCheckoutNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("kot_print_on_checkout"), false, std::move(preferences)) {}
};

extern const StateNotifierProvider<KotPrintOnCheckoutNotifier> kotPrintOnCheckoutProvider;

// Leaving a table with new items prints a KOT of only what was added since the last one.
extern const StateNotifierProvider<PrefBoolNotifier> kotPerTableRoundProvider;

}  // namespace morvado
