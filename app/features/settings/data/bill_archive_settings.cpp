/*
 * Ties the archive retention setting to the preferences, so that its readers share one holder
 * through the provider.
 */
#include "features/settings/data/bill_archive_settings.h"

namespace morvado {

const StateNotifierProvider<BillArchiveRetentionDaysNotifier> billArchiveRetentionDaysProvider{
    "billArchiveRetentionDaysProvider",
    [](Ref& ref) { return std::make_shared<BillArchiveRetentionDaysNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
