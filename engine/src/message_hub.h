// The engine's named channels between plugins and the app. Every message is
// copied into a buffer of its own and delivered on the UI thread at a later
// turn of the event loop, so no side is re-entered from inside its own send.
#pragma once

#include "vitrail/vitrail_app.h"
#include "vitrail/vitrail_plugin_registrar.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vitrail {

class MessageHub : public std::enable_shared_from_this<MessageHub> {
 public:
  static std::shared_ptr<MessageHub> create();
  ~MessageHub();

  VitrailDesktopMessengerRef messenger() { return reinterpret_cast<VitrailDesktopMessengerRef>(this); }
  static MessageHub* fromMessenger(VitrailDesktopMessengerRef messenger) {
    return reinterpret_cast<MessageHub*>(messenger);
  }

  void setPluginHandler(const std::string& channel, VitrailDesktopMessageCallback callback, void* userData);
  void setAppHandler(const std::string& channel, VitrailAppMessageHandler handler, void* userData);

  void sendFromApp(const std::string& channel, std::vector<uint8_t> message, VitrailAppReplyCallback reply,
                   void* userData);
  bool sendFromPlugin(const std::string& channel, std::vector<uint8_t> message);
  static bool respond(const VitrailDesktopMessageResponseHandle* handle, std::vector<uint8_t> answer);

  // After this nothing more is delivered; late answers are dropped.
  void shutDown();

 private:
  MessageHub();
  bool post(std::function<void()> job);
  void deliverToPlugin(const std::string& channel, const std::vector<uint8_t>& message,
                       VitrailAppReplyCallback reply, void* userData);

  struct PluginHandler {
    VitrailDesktopMessageCallback callback = nullptr;
    void* userData = nullptr;
  };
  struct AppHandler {
    VitrailAppMessageHandler handler = nullptr;
    void* userData = nullptr;
  };

  std::mutex mutex_;
  bool open_ = true;
  std::unique_ptr<QObject> uiContext_;
  // Touched on the UI thread only.
  std::map<std::string, PluginHandler> pluginHandlers_;
  std::map<std::string, AppHandler> appHandlers_;
};

}  // namespace vitrail
