// The native plugin "CloudDocumentsPlugin": the cloud document database bridge; registered, not used by the app.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_LINKED_PLUGIN_EXPORT void CloudDocumentsPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
