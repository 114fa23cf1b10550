/*
 * Starts an engine on the probe app library, wraps the host that library reports in a messenger,
 * and can show the engine's view in a Qt window. The view controller has to exist before the
 * library is asked for its last host; if either is missing the constructor throws. EngineWindow
 * borrows engine and view, so the RunningEngine must outlive it.
 */
#include "running_engine.h"

#include "plugin_registrant.h"
#include "vitrail/vitrail_app.h"

#include <QCloseEvent>
#include <QLibrary>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

namespace morvado::testing {

RunningEngine::RunningEngine(bool registerPlugins) {
  // A named variable, because `properties` keeps only a pointer into the string.
  const std::wstring appLibrary = QString(PROBE_APP_PATH).toStdWString();
  VitrailDesktopEngineProperties properties{};
  properties.app_library_path = appLibrary.c_str();
  engine_ = VitrailDesktopEngineCreate(&properties);
  controller_ = VitrailDesktopViewControllerCreate(800, 600, engine_);
  if (controller_ == nullptr) throw std::runtime_error("The probe app did not start.");
  using LastHost = const VitrailAppHost* (*)();
  auto lastHost = reinterpret_cast<LastHost>(QLibrary::resolve(PROBE_APP_PATH, "probe_last_host"));
  const VitrailAppHost* host = lastHost != nullptr ? lastHost() : nullptr;
  if (host == nullptr) throw std::runtime_error("The probe app gave no host.");
  messenger_ = std::make_shared<PlatformMessenger>(*host);
  if (registerPlugins) RegisterPlugins(engine_);
}

RunningEngine::~RunningEngine() {
  // The messenger was built on the running app's host, so it is released before the controller is
  // destroyed.
  messenger_.reset();
  VitrailDesktopViewControllerDestroy(controller_);
}

namespace {

// The message a window gets when it is asked to close; its value on Windows.
constexpr UINT kCloseMessage = 0x0010;

}  // namespace

EngineWindow::EngineWindow(const RunningEngine& engine)
    : engine_(engine),
      view_(reinterpret_cast<QWidget*>(VitrailDesktopViewGetHWND(VitrailDesktopViewControllerGetView(engine.controller())))) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  resize(800, 600);
}

// A QWidget deletes its children, so the view must be detached first.
EngineWindow::~EngineWindow() {
  // The view is the engine's: it goes with the engine.
  view_->setParent(nullptr);
}

// close() runs closeEvent() before it returns, and gives false when the event was ignored.
bool EngineWindow::askToClose() { return close(); }

void EngineWindow::closeEvent(QCloseEvent* event) {
  LRESULT result = 0;
  if (VitrailDesktopViewControllerHandleTopLevelWindowProc(engine_.controller(), reinterpret_cast<HWND>(this),
                                                           kCloseMessage, 0, 0, &result)) {
    event->ignore();
    return;
  }
  ++timesClosed_;
  event->accept();
}

}  // namespace morvado::testing
