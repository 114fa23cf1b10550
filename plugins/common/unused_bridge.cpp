#include "unused_bridge.h"

namespace morvado::plugins {

UnusedBridge::UnusedBridge(VitrailDesktopPluginRegistrarRef registrar, const std::string& channel,
                           const std::string& what) {
  const std::string message = what + " is not used by this register.";
  channel_ = std::make_unique<vitrail::MethodChannel>(
      VitrailDesktopPluginRegistrarGetMessenger(registrar), channel,
      [message](const vitrail::MethodCall&, std::shared_ptr<vitrail::MethodResult> result) {
        result->error("not-used", message);
      });
}

}  // namespace morvado::plugins
