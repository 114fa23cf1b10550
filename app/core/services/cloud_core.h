// Starts the cloud core with the build's project options, through its plugin,
// and tells it where the sign-in service lives (a build setting, or the
// preference of `kCloudAuthAddress` / `kCloudTokenAddress` for a test server).
// Throws when the plugin refuses; the app then runs without the cloud.
#pragma once

#include "core/services/platform_messenger.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <memory>
#include <string>

namespace morvado {

inline const ServiceAddress kCloudAuthAddress{"cloud_auth_base_url", build::kCloudAuthBaseUrl};
inline const ServiceAddress kCloudTokenAddress{"cloud_token_base_url", build::kCloudTokenBaseUrl};

// The maker's cloud project: the build's settings unless a test names its own.
struct CloudProject {
  std::string apiKey = build::kCloudApiKey;
  std::string appId = build::kCloudAppId;
  std::string messagingSenderId = build::kCloudMessagingSenderId;
  std::string projectId = build::kCloudProjectId;
  std::string authDomain = build::kCloudAuthDomain;
  std::string storageBucket = build::kCloudStorageBucket;
  std::string measurementId = build::kAnalyticsMeasurementId;
};

Task<void> initializeCloudCore(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Preferences> preferences,
                               CloudProject project = {});

}  // namespace morvado
