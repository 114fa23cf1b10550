// The native plugin "CloudStoragePlugin": the cloud file storage bridge; registered, not used by the app.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_LINKED_PLUGIN_EXPORT void CloudStoragePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
