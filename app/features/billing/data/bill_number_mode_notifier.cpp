/*
 * Builds the holder of the bill-number mode on the shared preferences, for settings screens to
 * use.
 */
#include "features/billing/data/bill_number_mode_notifier.h"

namespace morvado {

const StateNotifierProvider<BillNumberModeNotifier> billNumberModeProvider{
    "billNumberModeProvider",
    [](Ref& ref) { return std::make_shared<BillNumberModeNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
