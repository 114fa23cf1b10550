#include "cloud_documents/cloud_documents_plugin.h"

#include "unused_bridge.h"

void CloudDocumentsPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<morvado::plugins::UnusedBridge>(
                                          registrar, "morvado/cloud_documents", "The cloud document database"));
}
