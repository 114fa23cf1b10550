/*
 * Binds the dark-mode notifier to the preferences taken from the container through `ref`.
 */
#include "core/widgets/theme_mode_notifier.h"

namespace morvado {

const StateNotifierProvider<ThemeModeNotifier> themeModeProvider{
    "themeModeProvider", [](Ref& ref) { return std::make_shared<ThemeModeNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
