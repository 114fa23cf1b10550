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

inline const StateNotifierProvider<KotEnabledNotifier> kotEnabledProvider{
    "kotEnabledProvider", [](Ref& ref) { return std::make_shared<KotEnabledNotifier>(ref.read(preferencesProvider)); }};

// A KOT printed right after the bill, with the same bill number.
class KotPrintOnCheckoutNotifier : public EnabledSettingNotifier {
 public:
  explicit KotPrintOnCheckoutNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("kot_print_on_checkout"), false, std::move(preferences)) {}
};

inline const StateNotifierProvider<KotPrintOnCheckoutNotifier> kotPrintOnCheckoutProvider{
    "kotPrintOnCheckoutProvider",
    [](Ref& ref) { return std::make_shared<KotPrintOnCheckoutNotifier>(ref.read(preferencesProvider)); }};

// Leaving a table with new items prints a KOT of only what was added since the last one.
inline const StateNotifierProvider<PrefBoolNotifier> kotPerTableRoundProvider{
    "kotPerTableRoundProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("kot_per_table_round"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
