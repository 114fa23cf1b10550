/*
 * Keeps plugin objects in a map keyed by registrar until the engine announces that registrar's
 * end. Each registration adds to the registrar's list and sets releasePlugins as the destruction
 * handler; erasing the entry destroys the plugins, and a ChannelPlugin thereby unregisters its
 * channel from the messenger.
 */
#include "plugin_lifetime.h"

#include <map>
#include <vector>

namespace vitrail {

namespace {

// Registration and shutdown both happen on the UI thread.
std::map<VitrailDesktopPluginRegistrarRef, std::vector<std::unique_ptr<Plugin>>>& livePlugins() {
  static std::map<VitrailDesktopPluginRegistrarRef, std::vector<std::unique_ptr<Plugin>>> plugins;
  return plugins;
}

void releasePlugins(VitrailDesktopPluginRegistrarRef registrar) { livePlugins().erase(registrar); }

class ChannelPlugin : public Plugin {
 public:
  ChannelPlugin(VitrailDesktopPluginRegistrarRef registrar, std::string name, MethodChannel::Handler handler)
      : channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), std::move(name), std::move(handler)) {}

 private:
  MethodChannel channel_;
};

}  // namespace

void keepPluginAlive(VitrailDesktopPluginRegistrarRef registrar, std::unique_ptr<Plugin> plugin) {
  if (registrar == nullptr) return;
  livePlugins()[registrar].push_back(std::move(plugin));
  // Setting the same function again for a registrar's second plugin changes nothing: one call
  // releases the whole list.
  VitrailDesktopPluginRegistrarSetDestructionHandler(registrar, &releasePlugins);
}

void keepChannelAlive(VitrailDesktopPluginRegistrarRef registrar, std::string name, MethodChannel::Handler handler) {
  if (registrar == nullptr) return;
  keepPluginAlive(registrar, std::make_unique<ChannelPlugin>(registrar, std::move(name), std::move(handler)));
}

}  // namespace vitrail
