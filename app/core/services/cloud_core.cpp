#include "core/services/cloud_core.h"

#include "core/services/platform_channel.h"
#include "core/utils/build_settings.h"

namespace morvado {

Task<void> initializeCloudCore(std::shared_ptr<PlatformMessenger> messenger) {
  PlatformChannel channel(std::move(messenger), "morvado/cloud_core");
  const vitrail::EncodableValue options(vitrail::EncodableMap{
      {"apiKey", build::kCloudApiKey},
      {"appId", build::kCloudAppId},
      {"messagingSenderId", build::kCloudMessagingSenderId},
      {"projectId", build::kCloudProjectId},
      {"authDomain", build::kCloudAuthDomain},
      {"storageBucket", build::kCloudStorageBucket},
      {"measurementId", build::kAnalyticsMeasurementId},
  });
  Task<vitrail::EncodableValue> starting = channel.invokeMethod("initializeCore", options);
  co_await std::move(starting);
}

}  // namespace morvado
