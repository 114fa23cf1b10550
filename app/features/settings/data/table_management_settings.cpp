/*
 * Defines the providers of the restaurant mode switches, whose notifiers all take their store from
 * preferencesProvider.
 */
#include "features/settings/data/table_management_settings.h"

namespace morvado {

const StateNotifierProvider<TableManagementEnabledNotifier> tableManagementEnabledProvider{
    "tableManagementEnabledProvider",
    [](Ref& ref) { return std::make_shared<TableManagementEnabledNotifier>(ref.read(preferencesProvider)); }};

// Watches the setting instead of reading it once, so that a change recomputes this value.
const Provider<bool> tableManagementVisibleProvider{
    "tableManagementVisibleProvider", [](Ref& ref) { return ref.watch(tableManagementEnabledProvider); }};

const StateNotifierProvider<TableAutoStatusNotifier> tableAutoStatusProvider{
    "tableAutoStatusProvider",
    [](Ref& ref) { return std::make_shared<TableAutoStatusNotifier>(ref.read(preferencesProvider)); }};

const StateNotifierProvider<PrefBoolNotifier> returnToTablesAfterBillProvider{
    "returnToTablesAfterBillProvider", [](Ref& ref) {
      // Key and default are given here because this switch uses a generic holder; the other two
      // fix theirs in their own classes.
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("return_to_tables_after_bill"), true,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
