// The providers every subsystem stands on: folders, the clock, preferences.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"

#include <QDir>

#include <memory>

namespace morvado {

inline const Provider<AppPaths> appPathsProvider{"appPathsProvider", [](Ref&) { return AppPaths::standard(); }};

inline const Provider<std::shared_ptr<Clock>> clockProvider{
    "clockProvider", [](Ref&) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); }};

inline const Provider<std::shared_ptr<Preferences>> preferencesProvider{
    "preferencesProvider", [](Ref& ref) {
      return std::make_shared<Preferences>(QDir(ref.watch(appPathsProvider).dataDir).filePath("preferences.json"));
    }};

}  // namespace morvado
