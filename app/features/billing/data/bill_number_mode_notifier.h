// The bill-number mode as the billing settings show and change it. Drawing a
// number reads the stored mode itself, never this holder.
#pragma once

#include "core/providers/core_providers.h"
#include "features/billing/data/bill_number_mode.h"
#include "features/settings/data/setting_notifier.h"

#include <memory>

namespace morvado {

template <>
struct SettingFormat<BillNumberMode> {
  static std::optional<BillNumberMode> read(const Preferences& preferences, const QString& key) {
    const std::optional<QString> stored = preferences.getString(key);
    if (!stored) return std::nullopt;
    return billNumberModeFromPref(stored);
  }
  static Preferences::Value stored(BillNumberMode mode) {
    return Preferences::Value(nameOf(mode, kBillNumberModeNames));
  }
};

class BillNumberModeNotifier : public SettingNotifier<BillNumberMode> {
 public:
  explicit BillNumberModeNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QString::fromLatin1(kBillNumberModeKey), BillNumberMode::continuous, std::move(preferences)) {}

  Task<void> setMode(BillNumberMode mode) { return store(mode); }
};

extern const StateNotifierProvider<BillNumberModeNotifier> billNumberModeProvider;

}  // namespace morvado
