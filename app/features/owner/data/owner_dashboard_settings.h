// Whether this register shares its live summary with the owner dashboard, and
// how the last upload of this run went (nothing survives a restart).
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/state_notifier.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace morvado {

inline const StateNotifierProvider<PrefBoolNotifier> ownerDashboardEnabledProvider{
    "ownerDashboardEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("owner_dashboard_enabled"), true,
                                                ref.read(preferencesProvider));
    }};

inline const StateProvider<std::optional<QDateTime>> ownerDashboardLastSyncProvider{
    "ownerDashboardLastSyncProvider", [](Ref&) { return std::optional<QDateTime>(); }};

inline const StateProvider<std::optional<QString>> ownerDashboardErrorProvider{
    "ownerDashboardErrorProvider", [](Ref&) { return std::optional<QString>(); }};

}  // namespace morvado
