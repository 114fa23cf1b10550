/*
 * Gathers the project options and any address overrides into one map and sends it to the cloud
 * core plugin as a single call, whose failure reaches the caller as an exception.
 */
#include "core/services/cloud_core.h"

#include "core/services/platform_channel.h"

namespace morvado {

Task<void> initializeCloudCore(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Preferences> preferences,
                               CloudProject project) {
  // The two addresses below are resolved from the preferences, so these must be loaded first.
  co_await preferences->load();
  vitrail::EncodableMap options{
      {"apiKey", project.apiKey},
      {"appId", project.appId},
      {"messagingSenderId", project.messagingSenderId},
      {"projectId", project.projectId},
      {"authDomain", project.authDomain},
      {"storageBucket", project.storageBucket},
      {"measurementId", project.measurementId},
  };
  // Without an address of its own the plugin uses the public service.
  if (const auto auth = kCloudAuthAddress.resolve(*preferences)) options.emplace("authBaseUrl", auth->toString().toStdString());
  // Resolved apart from the sign-in address: either may be set without the other.
  if (const auto token = kCloudTokenAddress.resolve(*preferences)) {
    options.emplace("tokenBaseUrl", token->toString().toStdString());
  }
  PlatformChannel channel(std::move(messenger), "morvado/cloud_core");
  Task<vitrail::EncodableValue> starting = channel.invokeMethod("initializeCore", vitrail::EncodableValue(options));
  co_await std::move(starting);
}

}  // namespace morvado
