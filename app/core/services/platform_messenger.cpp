#include "core/services/platform_messenger.h"

#include "core/services/platform_exception.h"
#include "core/utils/completer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace morvado {

namespace {

using Answer = std::optional<PlatformMessenger::Bytes>;

// The answers the engine still owes, by a number that is never used twice. An engine that shuts down drops the
// answers still on their way, so their messenger frees what is left when it goes; an answer that comes after its
// messenger went finds nothing and is ignored.
class OwedAnswers {
 public:
  static OwedAnswers& instance() {
    static auto* answers = new OwedAnswers;  // outlives every messenger, even at exit
    return *answers;
  }

  void* add(const PlatformMessenger* owner, Completer<Answer> done) {
    std::lock_guard lock(mutex_);
    const std::uintptr_t number = ++lastNumber_;
    owed_.emplace(number, Owed{owner, std::move(done)});
    return reinterpret_cast<void*>(number);
  }

  std::optional<Completer<Answer>> take(void* ticket) {
    std::lock_guard lock(mutex_);
    const auto found = owed_.find(reinterpret_cast<std::uintptr_t>(ticket));
    if (found == owed_.end()) return std::nullopt;
    Completer<Answer> done = std::move(found->second.done);
    owed_.erase(found);
    return done;
  }

  // Outside the lock: a completer that goes uncompleted wakes its awaiters.
  std::vector<Completer<Answer>> takeAllOf(const PlatformMessenger* owner) {
    std::vector<Completer<Answer>> left;
    std::lock_guard lock(mutex_);
    for (auto it = owed_.begin(); it != owed_.end();) {
      if (it->second.owner != owner) {
        ++it;
        continue;
      }
      left.push_back(std::move(it->second.done));
      it = owed_.erase(it);
    }
    return left;
  }

 private:
  struct Owed {
    const PlatformMessenger* owner;
    Completer<Answer> done;
  };
  std::mutex mutex_;
  std::uintptr_t lastNumber_ = 0;
  std::map<std::uintptr_t, Owed> owed_;
};

void onReply(const uint8_t* data, size_t size, void* ticket) {
  std::optional<Completer<Answer>> done = OwedAnswers::instance().take(ticket);
  if (!done) return;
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
  // What the engine never answered goes with its messenger: the awaiters hear that the promise is broken.
  OwedAnswers::instance().takeAllOf(this);
}

Task<std::optional<PlatformMessenger::Bytes>> PlatformMessenger::send(const std::string& channel,
                                                                     Bytes message) const {
  Completer<Answer> done;
  if (send_ == nullptr) {
    done.fail(std::make_exception_ptr(PlatformException("unavailable", "The platform cannot be reached.")));
    return done.task();
  }
  Task<Answer> answer = done.task();
  send_(context_, channel.c_str(), message.data(), message.size(), &onReply,
        OwedAnswers::instance().add(this, std::move(done)));
  return answer;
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

const Provider<std::shared_ptr<PlatformMessenger>> platformMessengerProvider{
    "platformMessengerProvider", [](Ref&) { return std::make_shared<PlatformMessenger>(); }};

}  // namespace morvado
