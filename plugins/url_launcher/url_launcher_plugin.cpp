// Opens links with the desktop's default handler.
#include "url_launcher/url_launcher_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Only what the app opens: web pages, mail, phone numbers and chat links.
bool launchable(const QUrl& url) {
  static const QStringList kSchemes{"http", "https", "mailto", "tel", "whatsapp"};
  return url.isValid() && kSchemes.contains(url.scheme().toLower());
}

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  const QUrl url(QString::fromStdString(vitrail::textValue(call.arguments, "url")), QUrl::StrictMode);
  if (call.method == "canLaunch") {
    result->success(launchable(url));
  } else if (call.method == "launch") {
    if (!launchable(url)) return result->error("invalid-url", "This link cannot be opened.");
    result->success(QDesktopServices::openUrl(url));
  } else {
    result->notImplemented();
  }
}

}  // namespace

void UrlLauncherPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/url_launcher", &answer);
}
