// The native plugin "PdfPrintingPlugin": PDF rasterising, the print dialog, sharing and saving PDFs.
#pragma once

#include "vitrail/vitrail_plugin_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#ifdef __cplusplus
extern "C" {
#endif

VITRAIL_PLUGIN_EXPORT void PdfPrintingPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
