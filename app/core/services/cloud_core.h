// Starts the cloud core with the build's project options, through its plugin.
// Throws when the plugin refuses; the app then runs without the cloud.
#pragma once

#include "core/services/platform_messenger.h"
#include "core/utils/task.h"

#include <memory>

namespace morvado {

Task<void> initializeCloudCore(std::shared_ptr<PlatformMessenger> messenger);

}  // namespace morvado
