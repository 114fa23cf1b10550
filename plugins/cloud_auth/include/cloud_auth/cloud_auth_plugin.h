// The native plugin "CloudAuthPlugin": the cloud sign-in bridge: custom-token sign-in, ID tokens, sign-out.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_LINKED_PLUGIN_EXPORT void CloudAuthPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
