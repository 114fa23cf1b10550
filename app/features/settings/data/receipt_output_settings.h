// How receipts leave the register: roll width, print mode, paper cut and the
// feed before it. The printing code reads the same keys straight from the
// preferences at print time; these holders are what the settings show and change.
#pragma once

#include "core/providers/core_providers.h"
#include "features/settings/data/print_mode.h"
#include "features/settings/data/setting_notifier.h"

#include <algorithm>
#include <memory>

namespace morvado {

template <>
struct SettingFormat<PrintMode> {
  // Only the exact text "raw" selects raw; any other text is strict.
  static std::optional<PrintMode> read(const Preferences& preferences, const QString& key) {
    const std::optional<QString> stored = preferences.getString(key);
    if (!stored) return std::nullopt;
    return valueNamed(*stored, kPrintModeNames, PrintMode::strict);
  }
  static Preferences::Value stored(PrintMode mode) { return Preferences::Value(nameOf(mode, kPrintModeNames)); }
};

// Roll width in millimetres; any width is taken as given.
class PaperWidthNotifier : public SettingNotifier<int> {
 public:
  explicit PaperWidthNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("paper_width_mm"), 80, std::move(preferences), StoreDefault::whenAbsent) {}

  Task<void> setWidth(int millimetres) { return store(millimetres); }
};

extern const StateNotifierProvider<PaperWidthNotifier> paperWidthProvider;

class PrintModeNotifier : public SettingNotifier<PrintMode> {
 public:
  explicit PrintModeNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("print_mode"), PrintMode::strict, std::move(preferences),
                        StoreDefault::whenAbsent) {}

  Task<void> setMode(PrintMode mode) { return store(mode); }
};

extern const StateNotifierProvider<PrintModeNotifier> printModeProvider;

// A paper-cut command ends each receipt.
class AutoCutNotifier : public EnabledSettingNotifier {
 public:
  explicit AutoCutNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("receipt_auto_cut"), true, std::move(preferences)) {}
};

extern const StateNotifierProvider<AutoCutNotifier> autoCutProvider;

// Blank lines fed at the end of a receipt before the cut; the printer takes the count as one byte.
class EndFeedLinesNotifier : public SettingNotifier<int> {
 public:
  static constexpr int kMaxLines = 15;

  explicit EndFeedLinesNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("receipt_end_feed_lines"), 5, std::move(preferences)) {}

  Task<void> set(int lines) { return store(std::clamp(lines, 0, kMaxLines)); }
};

extern const StateNotifierProvider<EndFeedLinesNotifier> endFeedLinesProvider;

}  // namespace morvado
