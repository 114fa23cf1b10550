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

extern const StateNotifierProvider<PrefBoolNotifier> ownerDashboardEnabledProvider;

extern const StateProvider<std::optional<QDateTime>> ownerDashboardLastSyncProvider;

extern const StateProvider<std::optional<QString>> ownerDashboardErrorProvider;

}  // namespace morvado
