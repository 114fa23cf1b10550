// A cloud bridge that is registered but never used by the app: its channel
// answers every call with a clear error instead of staying silent.
#pragma once

#include "method_channel.h"

#include <string>

namespace morvado::plugins {

vitrail::MethodChannel::Handler unusedBridge(const std::string& what);

}  // namespace morvado::plugins
