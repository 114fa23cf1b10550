// The native side of one named channel: decodes the app's method calls,
// hands them to a handler and sends back exactly one answer per call.
//
//   channel_ = std::make_unique<MethodChannel>(messenger, "morvado/time_zone",
//       [](const MethodCall& call, std::shared_ptr<MethodResult> result) {
//         if (call.method == "localTimeZone") return result->success(localZoneName());
//         result->notImplemented();
//       });
//
// A result may be finished on any thread; one that is dropped unanswered
// answers with an error, so the app never waits for nothing.
#pragma once

#include "codec/method_codec.h"
#include "vitrail/vitrail_plugin_registrar.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace vitrail {

class MethodResult {
 public:
  MethodResult(VitrailDesktopMessengerRef messenger, const VitrailDesktopMessageResponseHandle* handle)
      : messenger_(messenger), handle_(handle) {}
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::string& message, const EncodableValue& details = {});
  void notImplemented();

 private:
  void answer(const std::vector<uint8_t>& bytes);

  VitrailDesktopMessengerRef messenger_;
  const VitrailDesktopMessageResponseHandle* handle_;
  std::atomic<bool> answered_{false};
};

class MethodChannel {
 public:
  using Handler = std::function<void(const MethodCall& call, std::shared_ptr<MethodResult> result)>;

  MethodChannel(VitrailDesktopMessengerRef messenger, std::string name, Handler handler);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }
  // A call to the app's listener on this channel, without an answer; any thread.
  bool notifyApp(const std::string& method, const EncodableValue& arguments) const;

 private:
  static void onMessage(VitrailDesktopMessengerRef messenger, const VitrailDesktopMessage* message, void* userData);

  VitrailDesktopMessengerRef messenger_;
  std::string name_;
  Handler handler_;
};

}  // namespace vitrail
