// The native plugin "PermissionsPlugin": permission requests.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

// C linkage keeps the name unmangled, so it can be found under exactly this name.
VITRAIL_PLUGIN_EXPORT void PermissionsPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
