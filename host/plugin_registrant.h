// The native plugins of the program, registered in a fixed order.
#pragma once

#include "vitrail/vitrail_desktop.h"

#include <array>

struct NativePlugin {
  const char* name;  // the registrar name the plugin declares
  void (*registerWithRegistrar)(VitrailDesktopPluginRegistrarRef registrar);
};

const std::array<NativePlugin, 15>& NativePlugins();

// Registers every plugin with the engine, one after the other, in NativePlugins() order.
void RegisterPlugins(VitrailDesktopEngineRef engine);
