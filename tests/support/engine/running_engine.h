// A real engine in the test process: it runs the probe app library, with the
// program's fifteen plugins registered, and gives the test the app's
// messenger, so a test talks to the plugins exactly as the app does.
//
//   RunningEngine engine;
//   PlatformChannel timeZone(engine.messenger(), "morvado/time_zone");
//   auto name = runTaskToCompletion(timeZone.invokeMethod("localTimeZone"));
#pragma once

#include "core/services/platform_messenger.h"
#include "vitrail/vitrail_desktop.h"

#include <QWidget>

#include <memory>

namespace morvado::testing {

class RunningEngine {
 public:
  // Without plugins when `registerPlugins` is false.
  explicit RunningEngine(bool registerPlugins = true);
  ~RunningEngine();
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;

  VitrailDesktopEngineRef engine() const { return engine_; }
  VitrailDesktopViewControllerRef controller() const { return controller_; }
  const std::shared_ptr<PlatformMessenger>& messenger() const { return messenger_; }

 private:
  VitrailDesktopEngineRef engine_ = nullptr;
  VitrailDesktopViewControllerRef controller_ = nullptr;
  std::shared_ptr<PlatformMessenger> messenger_;
};

// A top-level window around the engine's view that treats a close as the host's window procedure does: the close
// (WM_CLOSE) is offered to the engine first and the window closes only when no plugin took it.
class EngineWindow : public QWidget {
 public:
  explicit EngineWindow(const RunningEngine& engine);
  ~EngineWindow() override;

  int timesClosed() const { return timesClosed_; }
  // What the host's window procedure does when the person closes the window; false when a plugin kept it open.
  bool askToClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  const RunningEngine& engine_;
  QWidget* view_;
  int timesClosed_ = 0;
};

}  // namespace morvado::testing
