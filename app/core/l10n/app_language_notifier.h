// The interface language: one setting under the preference `app_language`.
// Screens watch appLanguageProvider and rebuild their texts when it changes.
//
//   AppLanguage language = container.read(appLanguageProvider);
//   co_await container.notifier(appLanguageProvider)->setLanguage(AppLanguage::ta);
//
// The last language loaded or set is remembered for the whole process, so a
// notifier made later (a new container) shows it while its own load runs.
#pragma once

#include "core/l10n/app_language.h"
#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <memory>
#include <optional>

namespace morvado {

inline constexpr const char* kAppLanguageKey = "app_language";

// The language last loaded or set in this process.
struct LastKnownLanguage {
  std::optional<AppLanguage> value;
  static LastKnownLanguage& processWide();
};

class AppLanguageNotifier : public StateNotifier<AppLanguage> {
 public:
  explicit AppLanguageNotifier(std::shared_ptr<Preferences> preferences,
                               LastKnownLanguage& lastKnown = LastKnownLanguage::processWide());

  // Shows `language` at once, then stores it; a failed write reaches the caller.
  Task<void> setLanguage(AppLanguage language);

 private:
  static Task<void> load(AppLanguageNotifier* self, LifetimeWatch alive);

  std::shared_ptr<Preferences> preferences_;
  LastKnownLanguage& lastKnown_;
};

extern const StateNotifierProvider<AppLanguageNotifier> appLanguageProvider;

}  // namespace morvado
