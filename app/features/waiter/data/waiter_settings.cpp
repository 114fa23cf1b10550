/*
 * Ties the switch for KOTs of waiter orders to its preference key, with true as the default
 * passed.
 */
#include "features/waiter/data/waiter_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> waiterPrintKotProvider{
    "waiterPrintKotProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("waiter_print_kot"), true,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
