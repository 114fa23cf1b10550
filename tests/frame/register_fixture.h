// The whole app on a fresh folder and a fake clock, shown offscreen.
#pragma once

#include "app/app_root.h"
#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <QFile>

#include <memory>
#include <vector>

namespace morvado::testing {

// Holds the folder and the clock that the app's providers are overridden with. The caller owns the
// AppRoot from start() and should let it go before the fixture, whose folder it works in.
struct RegisterFixture {
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  // The caller's overrides come last, after the folder's and the clock's.
  std::vector<ProviderOverride> overrides(std::vector<ProviderOverride> more = {}) const {
    std::vector<ProviderOverride> all = folder.overrides();
    all.push_back(clockProvider.overrideWithValue(clock));
    for (auto& o : more) all.push_back(std::move(o));
    return all;
  }

  std::unique_ptr<AppRoot> start(QSize size = {1200, 700}, std::vector<ProviderOverride> more = {}) const {
    auto root = std::make_unique<AppRoot>(overrides(std::move(more)));
    root->resize(size);
    root->show();
    return root;
  }

  // WriteOnly empties the file first, so a call replaces all earlier preferences. Leaving the
  // function closes the file and flushes it.
  void storePreferences(const QByteArray& json) const {
    QFile file(folder.preferencesFile());
    file.open(QIODevice::WriteOnly);
    file.write(json);
  }

  QString databaseFile() const { return folder.paths().documentsDir + QLatin1Char('/') + QString::fromLatin1(kDatabaseFileName); }
};

}  // namespace morvado::testing
