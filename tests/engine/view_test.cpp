/*
 * Checks the desktop C interface for engines and views: when the next-frame callback fires, when
 * creating a view controller fails, and how plugin registrars are handed out.
 */
#include "running_engine.h"
#include "vitrail/vitrail_desktop.h"
#include "support/wait_until.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace morvado {
namespace {

// The C interface passes userData back untyped, so the pointer registered with this callback must
// be an int that outlives the registration.
void countFrame(void* userData) { ++*static_cast<int*>(userData); }

TEST(EngineView, FiresTheNextFrameCallbackOnceWhileTheViewIsNotShown) {
  testing::RunningEngine engine(false);
  // The view's native handle is a QWidget pointer here, which lets the test ask Qt whether it is
  // visible.
  auto* view = reinterpret_cast<QWidget*>(
      VitrailDesktopViewGetHWND(VitrailDesktopViewControllerGetView(engine.controller())));
  ASSERT_NE(view, nullptr);
  int frames = 0;
  VitrailDesktopEngineSetNextFrameCallback(engine.engine(), &countFrame, &frames);
  VitrailDesktopViewControllerForceRedraw(engine.controller());
  ASSERT_EVENTUALLY_EQ(frames, 1);
  EXPECT_FALSE(view->isVisible());
  VitrailDesktopViewControllerForceRedraw(engine.controller());
  // Nothing signals that a callback did not come, so the test lets 50 ms of events pass after the
  // second redraw. A callback that stayed registered would raise the count to 2.
  QTest::qWait(50);
  EXPECT_EQ(frames, 1);
}

TEST(EngineView, NoViewControllerWithoutTheAppLibrary) {
  const std::wstring missing = L"/nonexistent/data/app.so";
  // The engine properties hold a bare pointer into the string, so the string is a named variable
  // that outlives the call.
  VitrailDesktopEngineProperties properties{};
  properties.app_library_path = missing.c_str();
  EXPECT_EQ(VitrailDesktopViewControllerCreate(100, 100, VitrailDesktopEngineCreate(&properties)), nullptr);
  EXPECT_EQ(VitrailDesktopViewControllerCreate(100, 100, nullptr), nullptr);
}

TEST(EngineView, HandsOutOneRegistrarPerPluginName) {
  testing::RunningEngine engine(false);
  VitrailDesktopPluginRegistrarRef first = VitrailDesktopEngineGetPluginRegistrar(engine.engine(), "TimeZonePlugin");
  EXPECT_EQ(VitrailDesktopEngineGetPluginRegistrar(engine.engine(), "TimeZonePlugin"), first);
  EXPECT_NE(VitrailDesktopEngineGetPluginRegistrar(engine.engine(), "SharePlugin"), first);
}

}  // namespace
}  // namespace morvado
