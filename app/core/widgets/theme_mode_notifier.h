// The dark-mode setting: true shows the dark look, false the light one (the
// system's own mode is never followed). Kept under the preference `isDarkMode`.
//
//   bool dark = container.read(themeModeProvider);
//   co_await container.notifier(themeModeProvider)->toggleTheme();
//
// The state is light until the stored value has been read; a toggle made
// before that is overwritten by it. A failed write reaches the caller.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_toggle_notifier.h"

#include <memory>

namespace morvado {

inline constexpr const char* kDarkModeKey = "isDarkMode";

class ThemeModeNotifier : public PrefToggleNotifier {
 public:
  explicit ThemeModeNotifier(std::shared_ptr<Preferences> preferences)
      : PrefToggleNotifier(QString::fromLatin1(kDarkModeKey), false, QStringLiteral("the dark mode setting"),
                           std::move(preferences)) {}

  Task<void> toggleTheme() { return toggle(); }
};

extern const StateNotifierProvider<ThemeModeNotifier> themeModeProvider;

}  // namespace morvado
