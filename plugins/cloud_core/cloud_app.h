// The default cloud app of the process: the build's project options, set once
// by the core bridge and read by the sign-in bridge. UI thread only.
#pragma once

#include <QUrl>

#include <optional>
#include <string>

namespace morvado::plugins {

struct CloudOptions {
  std::string apiKey;
  std::string appId;
  std::string messagingSenderId;
  std::string projectId;
  std::string authDomain;
  std::string storageBucket;
  std::string measurementId;
  // Where the sign-in REST protocol is served; the public service unless the build says otherwise.
  QUrl authBaseUrl;
  QUrl tokenBaseUrl;
};

class CloudApp {
 public:
  static constexpr const char* kDefaultName = "[DEFAULT]";

  static std::optional<CloudOptions>& defaultOptions();
};

}  // namespace morvado::plugins
