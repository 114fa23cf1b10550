// The native plugin "PrinterQueuesPlugin": printer queues: list them, send raw bytes to one.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_PLUGIN_EXPORT void PrinterQueuesPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
