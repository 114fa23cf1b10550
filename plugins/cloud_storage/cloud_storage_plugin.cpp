#include "cloud_storage/cloud_storage_plugin.h"

#include "unused_bridge.h"

void CloudStoragePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<morvado::plugins::UnusedBridge>(
                                          registrar, "morvado/cloud_storage", "The cloud file storage"));
}
