// One engine: what it runs, its plugin registrars and its message channels.
#pragma once

#include "message_hub.h"
#include "vitrail/vitrail_desktop.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace vitrail {

class EngineView;

struct RegistrarState {
  std::string name;
  // The word class declares Engine ahead of its definition below. The pointer does not own: the
  // engine owns this state.
  class Engine* engine = nullptr;
  // Null means nobody asked to be told; the engine's destructor checks for that.
  VitrailDesktopOnPluginRegistrarDestroyed onDestroyed = nullptr;
};

class Engine {
 public:
  explicit Engine(const VitrailDesktopEngineProperties& properties);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const QString& appLibraryPath() const { return appLibraryPath_; }
  const std::string& entryPoint() const { return entryPoint_; }
  const std::vector<std::string>& arguments() const { return arguments_; }

  // Finds the state by name or creates it; the pointer is valid until the engine is destroyed.
  RegistrarState* registrar(const std::string& name);
  MessageHub& hub() { return *hub_; }

  // The engine borrows the view. The view controller sets it after creating the widget and clears
  // it before the engine goes.
  void setView(EngineView* view) { view_ = view; }
  EngineView* view() const { return view_; }

  void setNextFrameCallback(VitrailDesktopOnNextFrameCallback callback, void* userData);
  void frameRendered();

  void addWindowProcDelegate(VitrailDesktopWindowProcDelegate delegate, void* userData);
  void removeWindowProcDelegate(VitrailDesktopWindowProcDelegate delegate);
  // True when a plugin's delegate handled the message.
  bool offerWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

 private:
  QString appLibraryPath_;
  std::string entryPoint_;
  std::vector<std::string> arguments_;
  // Shared because response handles hold the hub too: a plugin may answer from another thread
  // after the engine is gone, and the hub must still be there to refuse the answer.
  std::shared_ptr<MessageHub> hub_ = MessageHub::create();
  // In the order the plugins asked for them; let go of in reverse.
  std::vector<std::unique_ptr<RegistrarState>> registrars_;
  EngineView* view_ = nullptr;
  VitrailDesktopOnNextFrameCallback nextFrame_ = nullptr;
  void* nextFrameData_ = nullptr;
  struct WindowProcDelegate {
    VitrailDesktopWindowProcDelegate callback = nullptr;
    void* userData = nullptr;
  };
  // Asked in this order, each function at most once.
  std::vector<WindowProcDelegate> windowProcDelegates_;
};

}  // namespace vitrail
