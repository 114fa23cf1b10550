/*
 * Makes the data, documents and temp folders under a temporary directory as soon as the object is
 * built, then hands those paths to a container.
 */
#include "support/temp_app_folder.h"

#include <QDir>

namespace morvado::testing {

TempAppFolder::TempAppFolder() : paths_(AppPaths::under(dir_.path())) {
  QDir().mkpath(paths_.dataDir);
  QDir().mkpath(paths_.documentsDir);
  QDir().mkpath(paths_.tempDir);
}

QString TempAppFolder::preferencesFile() const { return QDir(paths_.dataDir).filePath("preferences.json"); }

std::vector<ProviderOverride> TempAppFolder::overrides() const { return {appPathsProvider.overrideWithValue(paths_)}; }

}  // namespace morvado::testing
