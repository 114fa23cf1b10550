// Answers the local time zone's IANA name ("Asia/Kolkata").
#include "time_zone/time_zone_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <QTimeZone>

namespace {

class TimeZonePlugin : public vitrail::Plugin {
 public:
  explicit TimeZonePlugin(VitrailDesktopPluginRegistrarRef registrar)
      : channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/time_zone",
                 [](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   if (call.method == "localTimeZone") {
                     result->success(QTimeZone::systemTimeZoneId().toStdString());
                   } else {
                     result->notImplemented();
                   }
                 }) {}

 private:
  vitrail::MethodChannel channel_;
};

}  // namespace

void TimeZonePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<TimeZonePlugin>(registrar));
}
