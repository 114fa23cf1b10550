/*
 * Registers the document database channel with a handler that answers each call with the
 * "not-used" error.
 */
#include "cloud_documents/cloud_documents_plugin.h"

#include "plugin_lifetime.h"
#include "unused_bridge.h"

void CloudDocumentsPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/cloud_documents",
                            morvado::plugins::unusedBridge("The cloud document database"));
}
