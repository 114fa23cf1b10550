// The window manager's say over the close button, through the engine as the
// host offers it the window's messages, and heard by the app's own channel.
#include "core/services/platform_channel.h"
#include "core/services/window_close_requests.h"
#include "core/utils/run_task.h"
#include "running_engine.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::EngineWindow;
using testing::RunningEngine;

// Takes one window through both outcomes while consulting is on: the close button is only reported
// to the app, and closeWindow then really closes it.
TEST(WindowClose, TheWindowClosesAtOnceUntilTheAppAsksToBeConsultedAndThenOnlyWhenItSays) {
  RunningEngine engine;
  WindowCloseRequests closing(engine.messenger());
  int heard = 0;
  Subscription listening = closing.onCloseRequested([&heard] { ++heard; });
  EngineWindow window(engine);
  window.show();

  runTaskToCompletion(closing.consultBeforeClosing(true));
  // askToClose answers false when the window stays open. Each attempt is reported separately, so
  // two attempts make heard 2.
  EXPECT_FALSE(window.askToClose());
  EXPECT_FALSE(window.askToClose());
  // The reports reach the app's channel asynchronously, hence the wait.
  ASSERT_EVENTUALLY_EQ(heard, 2);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.timesClosed(), 0);

  runTaskToCompletion(closing.closeWindow());
  ASSERT_EVENTUALLY_EQ(window.timesClosed(), 1);
  EXPECT_FALSE(window.isVisible());
  // Still 2 although consulting was never switched off: a close the app orders itself is not put
  // to it again.
  EXPECT_EQ(heard, 2);
}

TEST(WindowClose, AWindowNoLongerConsultedClosesAtOnce) {
  RunningEngine engine;
  WindowCloseRequests closing(engine.messenger());
  int heard = 0;
  Subscription listening = closing.onCloseRequested([&heard] { ++heard; });
  EngineWindow window(engine);
  window.show();
  runTaskToCompletion(closing.consultBeforeClosing(true));
  // The latest setting wins, so the earlier true has no effect on the close below.
  runTaskToCompletion(closing.consultBeforeClosing(false));
  EXPECT_TRUE(window.askToClose());
  EXPECT_EQ(window.timesClosed(), 1);
  // Gives a stray report time to arrive; without the wait, a zero count would prove little.
  QTest::qWait(50);
  EXPECT_EQ(heard, 0);
}

TEST(WindowClose, AConsultThatIsNotTrueOrFalseIsRefused) {
  RunningEngine engine;
  // Uses the bare channel so that a string can be sent where true or false is expected.
  PlatformChannel windowManager(engine.messenger(), "morvado/window_manager");
  EXPECT_THROW(runTaskToCompletion(windowManager.invokeMethod("setPreventClose", "yes")), PlatformException);
  // The refused call leaves the setting at false.
  EXPECT_TRUE(runTaskToCompletion(windowManager.invokeMethod("isPreventClose")) == vitrail::EncodableValue(false));
}

}  // namespace
}  // namespace morvado
