// Shows, focuses and describes the window that holds the engine's view.
#include "window_manager/window_manager_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"
#include "vitrail/vitrail_desktop.h"

#include <QPointer>
#include <QWidget>

namespace {

class WindowManagerPlugin : public vitrail::Plugin {
 public:
  explicit WindowManagerPlugin(VitrailDesktopPluginRegistrarRef registrar)
      : registrar_(registrar),
        channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/window_manager",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   handle(call, std::move(result));
                 }) {}

 private:
  QWidget* window() const {
    auto* view = reinterpret_cast<QWidget*>(VitrailDesktopViewGetHWND(VitrailDesktopPluginRegistrarGetView(registrar_)));
    return view != nullptr ? view->window() : nullptr;
  }

  void handle(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
    QWidget* shown = window();
    if (call.method == "ensureInitialized") return result->success(shown != nullptr);
    if (shown == nullptr) return result->error("no-window", "There is no window yet.");
    if (call.method == "show") {
      shown->show();
      result->success();
    } else if (call.method == "focus") {
      shown->raise();
      shown->activateWindow();
      result->success();
    } else if (call.method == "isVisible") {
      result->success(shown->isVisible());
    } else if (call.method == "isFocused") {
      result->success(shown->isActiveWindow());
    } else if (call.method == "getTitle") {
      result->success(shown->windowTitle().toStdString());
    } else if (call.method == "getBounds") {
      const QRect bounds = shown->geometry();
      result->success(vitrail::EncodableMap{
          {"x", bounds.x()}, {"y", bounds.y()}, {"width", bounds.width()}, {"height", bounds.height()}});
    } else {
      result->notImplemented();
    }
  }

  VitrailDesktopPluginRegistrarRef registrar_;
  vitrail::MethodChannel channel_;
};

}  // namespace

void WindowManagerPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<WindowManagerPlugin>(registrar));
}
