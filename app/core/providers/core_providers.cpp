/*
 * Defines how a container gets its app paths, clock and preferences store by default.
 */
#include "core/providers/core_providers.h"

namespace morvado {

const Provider<AppPaths> appPathsProvider{"appPathsProvider", [](Ref&) { return AppPaths::standard(); }};

const Provider<std::shared_ptr<Clock>> clockProvider{
    "clockProvider", [](Ref&) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); }};

const Provider<std::shared_ptr<Preferences>> preferencesProvider{
    "preferencesProvider", [](Ref& ref) {
      // The file follows the paths provider, so overriding the data folder also moves the
      // preferences.
      return std::make_shared<Preferences>(QDir(ref.watch(appPathsProvider).dataDir).filePath("preferences.json"));
    }};

}  // namespace morvado
