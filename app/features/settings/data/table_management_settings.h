// Restaurant mode: dining tables on bills, and what tables do around a bill.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/provider.h"
#include "features/settings/data/setting_notifier.h"

#include <memory>

namespace morvado {

class TableManagementEnabledNotifier : public EnabledSettingNotifier {
 public:
  explicit TableManagementEnabledNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("table_management_enabled"), false, std::move(preferences)) {}
};

inline const StateNotifierProvider<TableManagementEnabledNotifier> tableManagementEnabledProvider{
    "tableManagementEnabledProvider",
    [](Ref& ref) { return std::make_shared<TableManagementEnabledNotifier>(ref.read(preferencesProvider)); }};

// Whether the table screens are offered; follows the setting at once.
inline const Provider<bool> tableManagementVisibleProvider{
    "tableManagementVisibleProvider", [](Ref& ref) { return ref.watch(tableManagementEnabledProvider); }};

// A table turns occupied when it is picked on a bill and free again after checkout or a cleared cart.
class TableAutoStatusNotifier : public EnabledSettingNotifier {
 public:
  explicit TableAutoStatusNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("table_auto_status"), true, std::move(preferences)) {}
};

inline const StateNotifierProvider<TableAutoStatusNotifier> tableAutoStatusProvider{
    "tableAutoStatusProvider",
    [](Ref& ref) { return std::make_shared<TableAutoStatusNotifier>(ref.read(preferencesProvider)); }};

// After a table bill is paid, billing goes back to the tables screen.
inline const StateNotifierProvider<PrefBoolNotifier> returnToTablesAfterBillProvider{
    "returnToTablesAfterBillProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("return_to_tables_after_bill"), true,
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
