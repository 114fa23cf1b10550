// The native plugin "CloudCorePlugin": the cloud core bridge: initialises the default cloud app from the build's options.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_LINKED_PLUGIN_EXPORT void CloudCorePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
