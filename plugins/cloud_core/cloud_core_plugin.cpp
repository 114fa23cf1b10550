// The cloud core bridge.
//   initializeCore {apiKey, appId, messagingSenderId, projectId, authDomain, storageBucket, measurementId,
//                   authBaseUrl?, tokenBaseUrl?} -> {name, projectId}
#include "cloud_core/cloud_core_plugin.h"

#include "cloud_app.h"
#include "method_channel.h"
#include "plugin_lifetime.h"

namespace {

using morvado::plugins::CloudApp;
using morvado::plugins::CloudOptions;

// Two services: sign-in with a custom token goes to the first, refreshing a token to the second.
constexpr const char* kAuthService = "https://identitytoolkit.googleapis.com";
constexpr const char* kTokenService = "https://securetoken.googleapis.com";

std::optional<QUrl> serviceUrl(const vitrail::EncodableValue& arguments, const char* key, const char* fallback) {
  const QUrl url(QString::fromStdString(vitrail::textValue(arguments, key, fallback)), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

// Everything is checked before the options are stored, so a refused call leaves earlier ones in
// place, while a later successful call replaces them.
void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method != "initializeCore") return result->notImplemented();
  const vitrail::EncodableValue& given = call.arguments;
  // The values are matched by position and must follow the field order of CloudOptions. The two
  // empty ones at the end are the service addresses, filled in below.
  CloudOptions options{vitrail::textValue(given, "apiKey"),        vitrail::textValue(given, "appId"),
                       vitrail::textValue(given, "messagingSenderId"), vitrail::textValue(given, "projectId"),
                       vitrail::textValue(given, "authDomain"),    vitrail::textValue(given, "storageBucket"),
                       vitrail::textValue(given, "measurementId"), {},
                       {}};
  // Only these three are required; the other project values may be empty.
  if (options.apiKey.empty() || options.appId.empty() || options.projectId.empty()) {
    return result->error("invalid-options", "The cloud project options are incomplete.");
  }
  const auto auth = serviceUrl(given, "authBaseUrl", kAuthService);
  const auto token = serviceUrl(given, "tokenBaseUrl", kTokenService);
  if (!auth || !token) return result->error("invalid-options", "A cloud service address is not a web address.");
  options.authBaseUrl = *auth;
  options.tokenBaseUrl = *token;
  // Copied first, because the options are moved away before the answer is built.
  const std::string projectId = options.projectId;
  CloudApp::defaultOptions() = std::move(options);
  result->success(vitrail::EncodableMap{{"name", CloudApp::kDefaultName}, {"projectId", projectId}});
}

}  // namespace

// A plain function is enough as the handler, since the state lives in CloudApp.
void CloudCorePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/cloud_core", &answer);
}
