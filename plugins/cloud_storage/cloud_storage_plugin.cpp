/*
 * Registers the file storage channel with a handler that answers each call with the "not-used"
 * error.
 */
#include "cloud_storage/cloud_storage_plugin.h"

#include "plugin_lifetime.h"
#include "unused_bridge.h"

void CloudStoragePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/cloud_storage", morvado::plugins::unusedBridge("The cloud file storage"));
}
