/*
 * Keeps one table that pairs each plugin's registrar name with its registration function, and
 * walks it to attach the plugins to an engine. RegisterPlugins asks the engine for a registrar by
 * name and hands it straight to the function beside that name. The engine must therefore exist
 * before the call, and table order is registration order.
 */
#include "plugin_registrant.h"

#include "cloud_documents/cloud_documents_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "cloud_auth/cloud_auth_plugin.h"
#include "cloud_core/cloud_core_plugin.h"
#include "cloud_storage/cloud_storage_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "time_zone/time_zone_plugin.h"
#include "permissions/permissions_plugin.h"
#include "pdf_printing/pdf_printing_plugin.h"
#include "screen_info/screen_info_plugin.h"
#include "share/share_plugin.h"
#include "sqlite_library/sqlite_library_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_manager/window_manager_plugin.h"
#include "printer_queues/printer_queues_plugin.h"

const std::array<NativePlugin, 15>& NativePlugins() {
  // Built on the first call and shared afterwards. The array size must change together with the
  // list: an extra entry does not compile, but a missing one leaves a null function that
  // RegisterPlugins would call.
  static const std::array<NativePlugin, 15> plugins{{
      {"CloudDocumentsPlugin", &CloudDocumentsPluginRegisterWithRegistrar},
      {"FileSelectorPlugin", &FileSelectorPluginRegisterWithRegistrar},
      {"CloudAuthPlugin", &CloudAuthPluginRegisterWithRegistrar},
      {"CloudCorePlugin", &CloudCorePluginRegisterWithRegistrar},
      {"CloudStoragePlugin", &CloudStoragePluginRegisterWithRegistrar},
      {"SecureStoragePlugin", &SecureStoragePluginRegisterWithRegistrar},
      {"TimeZonePlugin", &TimeZonePluginRegisterWithRegistrar},
      {"PermissionsPlugin", &PermissionsPluginRegisterWithRegistrar},
      {"PdfPrintingPlugin", &PdfPrintingPluginRegisterWithRegistrar},
      {"ScreenInfoPlugin", &ScreenInfoPluginRegisterWithRegistrar},
      {"SharePlugin", &SharePluginRegisterWithRegistrar},
      {"SqliteLibraryPlugin", &SqliteLibraryPluginRegisterWithRegistrar},
      {"UrlLauncherPlugin", &UrlLauncherPluginRegisterWithRegistrar},
      {"WindowManagerPlugin", &WindowManagerPluginRegisterWithRegistrar},
      {"PrinterQueuesPlugin", &PrinterQueuesPluginRegisterWithRegistrar},
  }};
  return plugins;
}

void RegisterPlugins(VitrailDesktopEngineRef engine) {
  for (const NativePlugin& plugin : NativePlugins()) {
    // The name selects the registrar, so two entries with one name could end up sharing it.
    plugin.registerWithRegistrar(VitrailDesktopEngineGetPluginRegistrar(engine, plugin.name));
  }
}
