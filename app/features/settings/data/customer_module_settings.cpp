/*
 * Provides the stored on/off setting of the customer module and a plain bool derived from it.
 */
#include "features/settings/data/customer_module_settings.h"

namespace morvado {

const StateNotifierProvider<CustomerModuleNotifier> customerModuleEnabledProvider{
    "customerModuleEnabledProvider",
    [](Ref& ref) { return std::make_shared<CustomerModuleNotifier>(ref.read(preferencesProvider)); }};

// Uses watch, not read, so that the value is worked out again when the setting changes.
const Provider<bool> customerModuleVisibleProvider{
    "customerModuleVisibleProvider", [](Ref& ref) { return ref.watch(customerModuleEnabledProvider); }};

}  // namespace morvado
