// The app's end of the engine's channels: sends bytes to the plugin on a
// channel and awaits its answer, and receives what plugins send. Made once
// from what the engine handed the app's entry; reached through
// platformMessengerProvider. UI thread only.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include "vitrail/vitrail_app.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvado {

class PlatformMessenger {
 public:
  using Bytes = std::vector<uint8_t>;
  using Handler = std::function<void(const Bytes&)>;

  // Not connected to an engine: every send fails.
  PlatformMessenger() = default;
  explicit PlatformMessenger(const VitrailAppHost& host);
  ~PlatformMessenger();
  PlatformMessenger(const PlatformMessenger&) = delete;
  PlatformMessenger& operator=(const PlatformMessenger&) = delete;

  bool connected() const { return send_ != nullptr; }

  // The plugin's answer; nothing when no plugin listens on the channel.
  Task<std::optional<Bytes>> send(const std::string& channel, Bytes message) const;
  // One handler per channel; the subscription ends it.
  Subscription setHandler(const std::string& channel, Handler handler);

 private:
  static void onMessage(const uint8_t* data, size_t size, void* userData);

  void* context_ = nullptr;
  decltype(VitrailAppHost::send_message) send_ = nullptr;
  decltype(VitrailAppHost::set_message_handler) setHandler_ = nullptr;
  struct ChannelHandler {
    Handler handler;
  };
  std::map<std::string, std::unique_ptr<ChannelHandler>> handlers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const Provider<std::shared_ptr<PlatformMessenger>> platformMessengerProvider;

}  // namespace morvado
