/*
 * Defines the sharing switch, built on a stored preference with true as its default, and two
 * values held in memory that start empty: the time of the last successful upload and the latest
 * error text.
 */
#include "features/owner/data/owner_dashboard_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> ownerDashboardEnabledProvider{
    "ownerDashboardEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("owner_dashboard_enabled"), true,
                                                ref.read(preferencesProvider));
    }};

const StateProvider<std::optional<QDateTime>> ownerDashboardLastSyncProvider{
    "ownerDashboardLastSyncProvider", [](Ref&) { return std::optional<QDateTime>(); }};

const StateProvider<std::optional<QString>> ownerDashboardErrorProvider{
    "ownerDashboardErrorProvider", [](Ref&) { return std::optional<QString>(); }};

}  // namespace morvado
