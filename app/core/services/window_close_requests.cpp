/*
 * Carries the close-button traffic with the window manager plugin over one channel: two requests
 * going out and one listener for what comes in. Both requests go through invokeQuietly(), which
 * logs a failure and then completes normally.
 */
#include "core/services/window_close_requests.h"

#include "core/logging/app_log.h"

#include <exception>

namespace morvado {

WindowCloseRequests::WindowCloseRequests(std::shared_ptr<PlatformMessenger> messenger)
    : channel_(std::move(messenger), "morvado/window_manager") {}

Task<void> WindowCloseRequests::consultBeforeClosing(bool consult) {
  return invokeQuietly(channel_, "setPreventClose", consult);
}

Task<void> WindowCloseRequests::closeWindow() { return invokeQuietly(channel_, "close", {}); }

Subscription WindowCloseRequests::onCloseRequested(std::function<void()> heard) const {
  return channel_.listen([heard = std::move(heard)](const PlatformCall& call) {
    // Other calls on the same channel are ignored.
    if (call.method == "closeRequested") heard();
  });
}

// The parameters are taken by value because the coroutine may outlive its caller's temporaries,
// such as the method name built from a literal.
Task<void> WindowCloseRequests::invokeQuietly(PlatformChannel channel, std::string method,
                                              vitrail::EncodableValue arguments) {
  try {
    co_await channel.invokeMethod(method, std::move(arguments));
  } catch (...) {
    AppLog::w(QStringLiteral("The window manager did not take %1").arg(QString::fromStdString(method)),
              std::current_exception());
  }
}

const Provider<std::shared_ptr<WindowCloseRequests>> windowCloseRequestsProvider{
    "windowCloseRequestsProvider",
    [](Ref& ref) { return std::make_shared<WindowCloseRequests>(ref.read(platformMessengerProvider)); }};

}  // namespace morvado
