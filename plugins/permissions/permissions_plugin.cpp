// Permission requests: a desktop register has nothing to ask for, so every
// permission is granted.
#include "permissions/permissions_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

namespace {

constexpr const char* kGranted = "granted";

// requestPermissions uses each asked value itself as the key, whatever its type: [1, 2] gives {1:
// "granted", 2: "granted"}. A value asked twice appears once, and arguments that are not a list
// give an empty map.
void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "checkPermissionStatus") {
    result->success(kGranted);
  } else if (call.method == "requestPermissions") {
    vitrail::EncodableMap statuses;
    if (const auto* asked = call.arguments.as<vitrail::EncodableList>()) {
      for (const auto& permission : *asked) statuses.emplace(permission, kGranted);
    }
    result->success(statuses);
  } else if (call.method == "shouldShowRequestRationale") {
    // Nothing is ever denied here, so there is no refusal to explain.
    result->success(false);
  } else {
    result->notImplemented();
  }
}

}  // namespace

void PermissionsPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/permissions", &answer);
}
