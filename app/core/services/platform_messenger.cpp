#include "core/services/platform_messenger.h"

#include "core/services/platform_exception.h"
#include "core/utils/completer.h"

#include <cstddef>

namespace morvado {

namespace {

using Answer = std::optional<PlatformMessenger::Bytes>;

void onReply(const uint8_t* data, size_t size, void* userData) {
  std::unique_ptr<Completer<Answer>> done(static_cast<Completer<Answer>*>(userData));
  if (data == nullptr) {
    done->complete(std::nullopt);
  } else {
    done->complete(PlatformMessenger::Bytes(data, data + size));
  }
}

}  // namespace

PlatformMessenger::PlatformMessenger(const VitrailAppHost& host) {
  // Older engines hand a shorter struct without the channel calls.
  if (host.struct_size >= offsetof(VitrailAppHost, set_message_handler) + sizeof(host.set_message_handler)) {
    context_ = host.context;
    send_ = host.send_message;
    setHandler_ = host.set_message_handler;
  }
}

PlatformMessenger::~PlatformMessenger() {
  for (const auto& [channel, handler] : handlers_) setHandler_(context_, channel.c_str(), nullptr, nullptr);
}

Task<std::optional<PlatformMessenger::Bytes>> PlatformMessenger::send(const std::string& channel,
                                                                     Bytes message) const {
  Completer<Answer> done;
  if (send_ == nullptr) {
    done.fail(std::make_exception_ptr(PlatformException("unavailable", "The platform cannot be reached.")));
    return done.task();
  }
  send_(context_, channel.c_str(), message.data(), message.size(), &onReply, new Completer<Answer>(done));
  return done.task();
}

Subscription PlatformMessenger::setHandler(const std::string& channel, Handler handler) {
  if (setHandler_ == nullptr) return {};
  auto& slot = handlers_[channel];
  slot = std::make_unique<ChannelHandler>(ChannelHandler{std::move(handler)});
  setHandler_(context_, channel.c_str(), &PlatformMessenger::onMessage, slot.get());
  ChannelHandler* installed = slot.get();
  std::weak_ptr<bool> alive = alive_;
  return Subscription([this, alive, channel, installed] {
    if (alive.expired()) return;
    const auto found = handlers_.find(channel);
    if (found == handlers_.end() || found->second.get() != installed) return;
    setHandler_(context_, channel.c_str(), nullptr, nullptr);
    handlers_.erase(found);
  });
}

void PlatformMessenger::onMessage(const uint8_t* data, size_t size, void* userData) {
  static_cast<ChannelHandler*>(userData)->handler(Bytes(data, data + size));
}

}  // namespace morvado
