/*
 * Carries method calls between the app and one plugin handler over a named messenger channel. An
 * incoming message reaches onMessage, which decodes it and hands the handler a shared
 * MethodResult; whichever answer comes first is encoded and sent, and the destructor supplies an
 * error if none did. notifyApp goes the other way and expects no answer.
 */
#include "method_channel.h"

#include <exception>

namespace vitrail {

MethodResult::~MethodResult() {
  if (!answered_) error("no-answer", "The plugin did not answer.");
}

void MethodResult::success(const EncodableValue& value) { answer(encodeSuccess(value)); }

void MethodResult::error(const std::string& code, const std::string& message, const EncodableValue& details) {
  answer(encodeError(code, message, details));
}

void MethodResult::notImplemented() { answer(encodeNotImplemented()); }

void MethodResult::answer(const std::vector<uint8_t>& bytes) {
  // The atomic swap lets one caller through even when threads race. Later answers stop here
  // without touching the handle, which may be freed after the first.
  if (answered_.exchange(true)) return;
  VitrailDesktopMessengerSendResponse(messenger_, handle_, bytes.data(), bytes.size());
}

MethodChannel::MethodChannel(VitrailDesktopMessengerRef messenger, std::string name, Handler handler)
    : messenger_(messenger), name_(std::move(name)), handler_(std::move(handler)) {
  VitrailDesktopMessengerSetCallback(messenger_, name_.c_str(), &MethodChannel::onMessage, this);
}

MethodChannel::~MethodChannel() { VitrailDesktopMessengerSetCallback(messenger_, name_.c_str(), nullptr, nullptr); }

bool MethodChannel::notifyApp(const std::string& method, const EncodableValue& arguments) const {
  const std::vector<uint8_t> bytes = encodeMethodCall({method, arguments});
  // True means the message was queued, not that the app listens on this channel.
  return VitrailDesktopMessengerSend(messenger_, name_.c_str(), bytes.data(), bytes.size());
}

void MethodChannel::onMessage(VitrailDesktopMessengerRef messenger, const VitrailDesktopMessage* message,
                              void* userData) {
  auto* channel = static_cast<MethodChannel*>(userData);
  auto result = std::make_shared<MethodResult>(messenger, message->response_handle);
  MethodCall call;
  try {
    call = decodeMethodCall(message->message, message->message_size);
  } catch (const CodecError& error) {
    result->error("bad-message", error.what());
    return;
  }
  try {
    channel->handler_(call, result);
  } catch (const std::exception& error) {
    // If the handler had already answered before it threw, this error is dropped.
    result->error("plugin-error", error.what());
  }
}

}  // namespace vitrail
