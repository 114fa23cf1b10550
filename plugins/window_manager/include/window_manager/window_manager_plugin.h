// The native plugin "WindowManagerPlugin": showing, focusing and managing the main window.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_PLUGIN_EXPORT void WindowManagerPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
