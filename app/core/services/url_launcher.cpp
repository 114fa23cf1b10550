/*
 * Asks the platform plugin in two calls, first whether a link can be opened and then to open it,
 * and turns a refusal or an exception from either into false. An invalid link ends before the
 * plugin is asked.
 */
#include "core/services/url_launcher.h"

#include "core/logging/app_log.h"
#include "core/services/platform_channel.h"

#include <QUrl>

namespace morvado {

Task<bool> UrlLauncher::openExternal(QString url) {
  if (!QUrl(url, QUrl::StrictMode).isValid()) co_return false;
  PlatformChannel channel(messenger_, "morvado/url_launcher");
  const vitrail::EncodableValue arguments(vitrail::EncodableMap{{"url", url.toStdString()}});
  try {
    Task<vitrail::EncodableValue> asking = channel.invokeMethod("canLaunch", arguments);
    const vitrail::EncodableValue can = co_await std::move(asking);
    // as<bool>() gives a null pointer when the answer holds another type, which counts as no;
    // "launch" is then not called.
    if (can.as<bool>() == nullptr || !*can.as<bool>()) co_return false;
    Task<vitrail::EncodableValue> launching = channel.invokeMethod("launch", arguments);
    const vitrail::EncodableValue launched = co_await std::move(launching);
    co_return launched.as<bool>() != nullptr && *launched.as<bool>();
  } catch (...) {
    AppLog::w(QStringLiteral("Could not open a link"), std::current_exception());
    co_return false;
  }
}

const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider{
    "urlLauncherProvider", [](Ref& ref) { return std::make_shared<UrlLauncher>(ref.read(platformMessengerProvider)); }};

}  // namespace morvado
