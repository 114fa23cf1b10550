// A plugin's native half lives as long as its registrar: the engine lets go of
// it when it shuts down.
//
//   void TimeZonePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
//     vitrail::keepPluginAlive(registrar, std::make_unique<PdfPrintingPlugin>(registrar));
//   }
//
// A plugin that is nothing but one channel needs no class of its own:
//
//   vitrail::keepChannelAlive(registrar, "morvado/time_zone", &answer);
#pragma once

#include "method_channel.h"
#include "vitrail/vitrail_plugin_registrar.h"

#include <memory>
#include <string>

namespace vitrail {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

void keepPluginAlive(VitrailDesktopPluginRegistrarRef registrar, std::unique_ptr<Plugin> plugin);

void keepChannelAlive(VitrailDesktopPluginRegistrarRef registrar, std::string name, MethodChannel::Handler handler);

}  // namespace vitrail
