// A cloud bridge that is registered but never used by the app: its channel
// answers every call with a clear error instead of staying silent.
#pragma once

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <memory>
#include <string>

namespace morvado::plugins {

class UnusedBridge : public vitrail::Plugin {
 public:
  UnusedBridge(VitrailDesktopPluginRegistrarRef registrar, const std::string& channel, const std::string& what);

 private:
  std::unique_ptr<vitrail::MethodChannel> channel_;
};

}  // namespace morvado::plugins
