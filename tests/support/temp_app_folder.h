// A fresh folder per test for everything the app writes (preferences, the
// database, exports), with the container overrides that point the app at it.
//
//   TempAppFolder folder;
//   ProviderContainer container(folder.overrides());
#pragma once

#include "core/providers/core_providers.h"

#include <QTemporaryDir>

#include <vector>

namespace morvado::testing {

class TempAppFolder {
 public:
  TempAppFolder();

  const AppPaths& paths() const { return paths_; }
  QString path() const { return dir_.path(); }
  QString preferencesFile() const;
  std::vector<ProviderOverride> overrides() const;

 private:
  QTemporaryDir dir_;
  AppPaths paths_;
};

}  // namespace morvado::testing
