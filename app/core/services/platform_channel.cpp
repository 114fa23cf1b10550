/*
 * Carries method calls to a plugin and back: call() encodes the request, awaits the raw answer and
 * turns it into a value or a PlatformException, while listen() decodes the plugin's own calls for
 * a handler. Both work on bytes that the messenger moves under the channel's name.
 */
#include "core/services/platform_channel.h"

#include "codec/method_codec.h"
#include "core/logging/app_log.h"

namespace morvado {

PlatformChannel::PlatformChannel(std::shared_ptr<PlatformMessenger> messenger, std::string name)
    : messenger_(std::move(messenger)), name_(std::move(name)) {}

Task<vitrail::EncodableValue> PlatformChannel::invokeMethod(std::string method,
                                                            vitrail::EncodableValue arguments) const {
  // The messenger and the name go along as copies, so a call still pending does not need this
  // channel any more.
  return call(messenger_, name_, std::move(method), std::move(arguments));
}

Task<vitrail::EncodableValue> PlatformChannel::call(std::shared_ptr<PlatformMessenger> messenger,
                                                    std::string channel, std::string method,
                                                    vitrail::EncodableValue arguments) {
  // The method name is copied, not moved, because the last error message below still needs it.
  vitrail::MethodCall request{method, std::move(arguments)};
  Task<std::optional<PlatformMessenger::Bytes>> sending = messenger->send(channel, vitrail::encodeMethodCall(request));
  const std::optional<PlatformMessenger::Bytes> answer = co_await std::move(sending);
  if (!answer) throw PlatformException("no-plugin", "No plugin answers on " + channel + ".");
  vitrail::MethodResponse response;
  try {
    response = vitrail::decodeMethodResponse(answer->data(), answer->size());
  } catch (const vitrail::CodecError& error) {
    throw PlatformException("bad-answer", std::string("The plugin's answer cannot be read: ") + error.what());
  }
  switch (response.outcome) {
    case vitrail::MethodResponse::Outcome::Success:
      co_return std::move(response.value);
    case vitrail::MethodResponse::Outcome::Error:
      // An error answer can carry a value too, which goes along in the exception.
      throw PlatformException(response.errorCode, response.errorMessage, std::move(response.value));
    case vitrail::MethodResponse::Outcome::NotImplemented:
      break;
  }
  throw PlatformException("not-implemented", "The plugin on " + channel + " has no method " + method + ".");
}

Subscription PlatformChannel::listen(std::function<void(const PlatformCall&)> onCall) const {
  const std::string channel = name_;
  return messenger_->setHandler(name_, [onCall, channel](const PlatformMessenger::Bytes& bytes) {
    try {
      vitrail::MethodCall call = vitrail::decodeMethodCall(bytes.data(), bytes.size());
      onCall(PlatformCall{std::move(call.method), std::move(call.arguments)});
    } catch (const vitrail::CodecError& error) {
      // An unreadable message is logged and dropped, so one bad message does not disturb the
      // messenger. Exceptions of other types from onCall pass through.
      AppLog::w(QStringLiteral("A message on %1 cannot be read").arg(QString::fromStdString(channel)), error);
    }
  });
}

}  // namespace morvado
