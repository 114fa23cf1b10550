/*
 * Provides the single switch for order types, off by default and kept in the preferences under its
 * own key.
 */
#include "features/settings/data/order_type_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> orderTypeEnabledProvider{
    "orderTypeEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("order_type_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
