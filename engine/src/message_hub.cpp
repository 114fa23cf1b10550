/*
 * Routes messages both ways by channel name through jobs queued on one QObject that lives on the
 * UI thread. An app message becomes a response handle and a call to the plugin's handler;
 * respond() later queues the reply and gives the handle up. Plugin messages go to the app's
 * handler without a reply. The mutex guards posting against shutdown, while the handler maps rely
 * on staying on the UI thread.
 */
#include "message_hub.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

// One outstanding message from the app; lives until its answer is delivered.
struct VitrailDesktopMessageResponseHandle {
  std::shared_ptr<vitrail::MessageHub> hub;
  VitrailAppReplyCallback reply = nullptr;
  void* userData = nullptr;
  std::atomic<bool> answered{false};
};

namespace vitrail {

// The constructor is private, so make_shared cannot reach it; the shared_ptr is needed for
// weak_from_this() to work.
std::shared_ptr<MessageHub> MessageHub::create() { return std::shared_ptr<MessageHub>(new MessageHub()); }

// Queued jobs run on the thread that creates this object, so the hub must be created on the UI
// thread.
MessageHub::MessageHub() : uiContext_(std::make_unique<QObject>()) {}

MessageHub::~MessageHub() = default;

bool MessageHub::post(std::function<void()> job) {
  // Posting under the lock keeps a post from racing the context's deletion in shutDown().
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  // Queued even when the caller is already on the UI thread, so a job does not run inside the call
  // that sent it.
  QMetaObject::invokeMethod(uiContext_.get(), std::move(job), Qt::QueuedConnection);
  return true;
}

void MessageHub::shutDown() {
  {
    std::lock_guard lock(mutex_);
    // Once this is set under the lock, no other thread can be using uiContext_ in post(), so it
    // can be deleted after the lock is released.
    open_ = false;
  }
  // Drops the deliveries still queued.
  uiContext_.reset();
  pluginHandlers_.clear();
  appHandlers_.clear();
}

void MessageHub::setPluginHandler(const std::string& channel, VitrailDesktopMessageCallback callback,
                                  void* userData) {
  if (callback == nullptr) {
    pluginHandlers_.erase(channel);
  } else {
    // One handler per channel: a second registration replaces the first.
    pluginHandlers_[channel] = {callback, userData};
  }
}

void MessageHub::setAppHandler(const std::string& channel, VitrailAppMessageHandler handler, void* userData) {
  if (handler == nullptr) {
    appHandlers_.erase(channel);
  } else {
    appHandlers_[channel] = {handler, userData};
  }
}

void MessageHub::sendFromApp(const std::string& channel, std::vector<uint8_t> message, VitrailAppReplyCallback reply,
                             void* userData) {
  // A weak reference keeps a queued message from prolonging the hub's life.
  std::weak_ptr<MessageHub> weak = weak_from_this();
  post([weak, channel, message = std::move(message), reply, userData] {
    if (auto hub = weak.lock()) hub->deliverToPlugin(channel, message, reply, userData);
  });
}

void MessageHub::deliverToPlugin(const std::string& channel, const std::vector<uint8_t>& message,
                                 VitrailAppReplyCallback reply, void* userData) {
  const auto found = pluginHandlers_.find(channel);
  // The lookup happens at delivery, so a handler registered after the send but before this turn
  // still gets the message. With none, the app is told at once by a null reply.
  if (found == pluginHandlers_.end()) {
    if (reply != nullptr) reply(nullptr, 0, userData);
    return;
  }
  // Created even when the app wants no reply. The plugin has to answer in either case, because
  // answering is what frees the handle and its share of the hub.
  auto* handle = new VitrailDesktopMessageResponseHandle();
  handle->hub = shared_from_this();
  handle->reply = reply;
  handle->userData = userData;
  const VitrailDesktopMessage delivered{sizeof(VitrailDesktopMessage), channel.c_str(), message.data(),
                                        message.size(), handle};
  found->second.callback(messenger(), &delivered, found->second.userData);
}

bool MessageHub::respond(const VitrailDesktopMessageResponseHandle* constHandle, std::vector<uint8_t> answer) {
  if (constHandle == nullptr) return false;
  auto* handle = const_cast<VitrailDesktopMessageResponseHandle*>(constHandle);
  if (handle->answered.exchange(true)) return false;
  // Owned by the queued delivery from here on, so a delivery dropped at shutdown frees it too.
  std::shared_ptr<VitrailDesktopMessageResponseHandle> owned(handle);
  std::shared_ptr<MessageHub> hub = handle->hub;
  // If the post is refused after shutdown, this returns false and the handle is freed as the last
  // owner goes, without calling the reply.
  return hub->post([owned, answer = std::move(answer)] {
    // A reply always gets a buffer, even for an empty answer: null means "no plugin".
    static const uint8_t kEmpty = 0;
    if (owned->reply != nullptr) owned->reply(answer.empty() ? &kEmpty : answer.data(), answer.size(), owned->userData);
  });
}

bool MessageHub::sendFromPlugin(const std::string& channel, std::vector<uint8_t> message) {
  std::weak_ptr<MessageHub> weak = weak_from_this();
  return post([weak, channel, message = std::move(message)] {
    auto hub = weak.lock();
    if (!hub) return;
    const auto found = hub->appHandlers_.find(channel);
    // With no app handler the message is dropped, though the sender was already told true.
    if (found != hub->appHandlers_.end()) found->second.handler(message.data(), message.size(), found->second.userData);
  });
}

}  // namespace vitrail
