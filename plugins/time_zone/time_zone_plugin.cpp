// Answers the local time zone's IANA name ("Asia/Kolkata").
#include "time_zone/time_zone_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <QTimeZone>

namespace {

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "localTimeZone") {
    // Qt gives the IANA id as bytes, on Windows too, where it maps the system's own zone name.
    // Nothing is kept here between calls, so Qt is asked each time.
    result->success(QTimeZone::systemTimeZoneId().toStdString());
  } else {
    result->notImplemented();
  }
}

}  // namespace

void TimeZonePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/time_zone", &answer);
}
