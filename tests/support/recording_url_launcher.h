// Stands in for the browser: remembers every address the app asked to open
// and says it opened.
//
//   auto launcher = std::make_shared<RecordingUrlLauncher>();
//   overrides.push_back(urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)));
#pragma once

#include "core/services/url_launcher.h"

#include <QString>

#include <vector>

namespace morvado::testing {

class RecordingUrlLauncher : public UrlLauncher {
 public:
  RecordingUrlLauncher() : UrlLauncher(nullptr) {}
  Task<bool> openExternal(QString url) override {
    opened.push_back(url);
    co_return true;
  }

  std::vector<QString> opened;
};

}  // namespace morvado::testing
