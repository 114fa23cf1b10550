/*
 * Creates the instant bill notifier, on by default, over the container's preferences.
 */
#include "core/providers/instant_bill_notifier.h"

namespace morvado {

const StateNotifierProvider<InstantBillNotifier> instantBillProvider{
    "instantBillProvider",
    [](Ref& ref) { return std::make_shared<InstantBillNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
