// A named channel to one native plugin: method calls in the engine's codec,
// answers decoded into values of the app's own.
//
//   PlatformChannel timeZone(container.read(platformMessengerProvider), "morvado/time_zone");
//   vitrail::EncodableValue name = co_await timeZone.invokeMethod("localTimeZone");
//
// A plugin's error arrives as a PlatformException with its message; a
// channel without a plugin, or a method the plugin does not know, too.
#pragma once

#include "codec/encodable_value.h"
#include "core/services/platform_exception.h"
#include "core/services/platform_messenger.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <memory>
#include <string>

namespace morvado {

struct PlatformCall {
  std::string method;
  vitrail::EncodableValue arguments;
};

class PlatformChannel {
 public:
  PlatformChannel(std::shared_ptr<PlatformMessenger> messenger, std::string name);

  const std::string& name() const { return name_; }

  Task<vitrail::EncodableValue> invokeMethod(std::string method, vitrail::EncodableValue arguments = {}) const;

  // What the plugin sends to the app on this channel (sign-in changes, for one).
  Subscription listen(std::function<void(const PlatformCall&)> onCall) const;

 private:
  static Task<vitrail::EncodableValue> call(std::shared_ptr<PlatformMessenger> messenger, std::string channel,
                                            std::string method, vitrail::EncodableValue arguments);

  std::shared_ptr<PlatformMessenger> messenger_;
  std::string name_;
};

}  // namespace morvado
