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

extern const StateNotifierProvider<TableManagementEnabledNotifier> tableManagementEnabledProvider;

// Whether the table screens are offered; follows the setting at once.
extern const Provider<bool> tableManagementVisibleProvider;

// A table turns occupied when it is picked on a bill and free again after checkout or a cleared cart.
class TableAutoStatusNotifier : public EnabledSettingNotifier {
 public:
  explicit TableAutoStatusNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("table_auto_status"), true, std::move(preferences)) {}
};

extern const StateNotifierProvider<TableAutoStatusNotifier> tableAutoStatusProvider;

// After a table bill is paid, billing goes back to the tables screen.
extern const StateNotifierProvider<PrefBoolNotifier> returnToTablesAfterBillProvider;

}  // namespace morvado
