/*
 * Holds what one engine needs to run an app and serve its plugins. The constructor copies the
 * host's settings, registrar() hands out one state per plugin name, and the view reports finished
 * frames through frameRendered(). Window messages are offered to the plugins' delegates in turn.
 * Destruction first tells the registrars, while the hub still works, and then shuts the hub down.
 */
#include "engine.h"

#include <QCoreApplication>
#include <QDir>

namespace vitrail {

namespace {

// Paths come as the host wrote them; relative ones start at the program's folder.
QString resolvePath(const wchar_t* path) {
  if (path == nullptr) return {};
  const QString text = QString::fromWCharArray(path);
  if (text.isEmpty() || QDir::isAbsolutePath(text)) return text;
  // With the program in /opt/host, "app.so" becomes "/opt/host/app.so".
  return QDir(QCoreApplication::applicationDirPath()).filePath(text);
}

}  // namespace

Engine::Engine(const VitrailDesktopEngineProperties& properties)
    : appLibraryPath_(resolvePath(properties.app_library_path)),
      entryPoint_(properties.entry_point != nullptr ? properties.entry_point : "") {
  for (int i = 0; i < properties.entry_point_argc; ++i) {
    // A null argument becomes an empty string instead of being skipped, so the later ones keep
    // their positions.
    arguments_.emplace_back(properties.entry_point_argv[i] != nullptr ? properties.entry_point_argv[i] : "");
  }
}

Engine::~Engine() {
  for (auto it = registrars_.rbegin(); it != registrars_.rend(); ++it) {
    if ((*it)->onDestroyed != nullptr) (*it)->onDestroyed(reinterpret_cast<VitrailDesktopPluginRegistrarRef>(it->get()));
  }
  // Must follow the loop: plugins released there still unregister their channels from the hub.
  hub_->shutDown();
}

RegistrarState* Engine::registrar(const std::string& name) {
  for (const auto& existing : registrars_) {
    if (existing->name == name) return existing.get();
  }
  // Each state has its own allocation, so pointers already handed out stay valid when the vector
  // grows.
  registrars_.push_back(std::make_unique<RegistrarState>(RegistrarState{name, this, nullptr}));
  return registrars_.back().get();
}

void Engine::setNextFrameCallback(VitrailDesktopOnNextFrameCallback callback, void* userData) {
  nextFrame_ = callback;
  nextFrameData_ = userData;
}

void Engine::frameRendered() {
  // The slot is emptied before the call, so a callback may set the next one from inside itself
  // without losing it.
  VitrailDesktopOnNextFrameCallback callback = std::exchange(nextFrame_, nullptr);
  if (callback != nullptr) callback(std::exchange(nextFrameData_, nullptr));
}

void Engine::addWindowProcDelegate(VitrailDesktopWindowProcDelegate delegate, void* userData) {
  // A delegate function is listed once; registering it again replaces its user data and moves it
  // to the end.
  removeWindowProcDelegate(delegate);
  windowProcDelegates_.push_back({delegate, userData});
}

void Engine::removeWindowProcDelegate(VitrailDesktopWindowProcDelegate delegate) {
  std::erase_if(windowProcDelegates_, [delegate](const WindowProcDelegate& kept) { return kept.callback == delegate; });
}

bool Engine::offerWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // A delegate may register or unregister while it handles a message: ask a copy.
  const std::vector<WindowProcDelegate> asked = windowProcDelegates_;
  for (const WindowProcDelegate& delegate : asked) {
    LRESULT answer = 0;
    // The first delegate to return true ends the search, and its answer is the one passed on.
    if (delegate.callback(hwnd, message, wparam, lparam, delegate.userData, &answer)) {
      if (result != nullptr) *result = answer;
      return true;
    }
  }
  return false;
}

}  // namespace vitrail
