// A plugin's native half lives as long as its registrar: the engine lets go of
// it when it shuts down.
//
//   void TimeZonePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
//     vitrail::keepPluginAlive(registrar, std::make_unique<TimeZonePlugin>(registrar));
//   }
#pragma once

#include "vitrail/vitrail_plugin_registrar.h"

#include <memory>

namespace vitrail {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

void keepPluginAlive(VitrailDesktopPluginRegistrarRef registrar, std::unique_ptr<Plugin> plugin);

}  // namespace vitrail
