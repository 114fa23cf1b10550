// The main window's close button as the app sees it, through the window
// manager plugin: while the app asks to be consulted, a close the person asks
// for leaves the window open and is heard here; the app then closes the
// window itself once it may go.
//
//   auto closing = container.read(windowCloseRequestsProvider);
//   co_await closing->consultBeforeClosing(true);
//   keepUntilDestroyed(widget, closing->onCloseRequested([] { ... co_await closing->closeWindow(); }));
#pragma once

#include "core/providers/provider.h"
#include "core/services/platform_channel.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <functional>
#include <memory>

namespace morvado {

class WindowCloseRequests {
 public:
  explicit WindowCloseRequests(std::shared_ptr<PlatformMessenger> messenger);

  // Never throws: without the plugin the window simply closes as it always did.
  Task<void> consultBeforeClosing(bool consult);
  Task<void> closeWindow();

  // One listener at a time: the window has one close button.
  Subscription onCloseRequested(std::function<void()> heard) const;

 private:
  static Task<void> invokeQuietly(PlatformChannel channel, std::string method, vitrail::EncodableValue arguments);

  PlatformChannel channel_;
};

extern const Provider<std::shared_ptr<WindowCloseRequests>> windowCloseRequestsProvider;

}  // namespace morvado
