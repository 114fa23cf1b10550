// How many days bills stay live before they move to the archive.
#pragma once

#include "core/providers/core_providers.h"
#include "features/settings/data/setting_notifier.h"

#include <algorithm>
#include <memory>

namespace morvado {

// Keeps the retention in days under its own preference key, with 365 as the default.
class BillArchiveRetentionDaysNotifier : public SettingNotifier<int> {
 public:
  static constexpr int kMinDays = 30;
  static constexpr int kMaxDays = 3650;

  explicit BillArchiveRetentionDaysNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("bill_archive_retention_days"), 365, std::move(preferences)) {}

  // Out-of-range values are pulled to the nearest limit, not refused: 10 is stored as 30 and 5000
  // as 3650.
  Task<void> setDays(int days) { return store(std::clamp(days, kMinDays, kMaxDays)); }
};

extern const StateNotifierProvider<BillArchiveRetentionDaysNotifier> billArchiveRetentionDaysProvider;

}  // namespace morvado
