/*
 * Provides the three kitchen ticket settings, each stored apart from the others. Nothing here
 * links them, so code that prints tickets per round or at checkout cannot learn from those two
 * whether tickets are enabled at all.
 */
#include "features/settings/data/kot_settings.h"

namespace morvado {

const StateNotifierProvider<KotEnabledNotifier> kotEnabledProvider{
    "kotEnabledProvider", [](Ref& ref) { return std::make_shared<KotEnabledNotifier>(ref.read(preferencesProvider)); }};

const StateNotifierProvider<KotPrintOnCheckoutNotifier> kotPrintOnCheckoutProvider{
    "kotPrintOnCheckoutProvider",
    [](Ref& ref) { return std::make_shared<KotPrintOnCheckoutNotifier>(ref.read(preferencesProvider)); }};

// Off by default, like the other two; its key and default sit here because it uses the general
// bool holder.
const StateNotifierProvider<PrefBoolNotifier> kotPerTableRoundProvider{
    "kotPerTableRoundProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("kot_per_table_round"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
