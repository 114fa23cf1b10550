// The providers every subsystem stands on: folders, the clock, preferences.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"

#include <QDir>

#include <memory>

namespace morvado {

extern const Provider<AppPaths> appPathsProvider;

extern const Provider<std::shared_ptr<Clock>> clockProvider;

extern const Provider<std::shared_ptr<Preferences>> preferencesProvider;

}  // namespace morvado
