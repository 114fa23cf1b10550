// Shows, focuses and describes the window that holds the engine's view, and
// lets the app have its say before it closes: after "setPreventClose" true, a
// close the person asks for (the window's WM_CLOSE) leaves the window open
// and reaches the app as "closeRequested"; the app's "close" then closes it.
#include "window_manager/window_manager_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"
#include "vitrail/vitrail_desktop.h"

#include <QPointer>
#include <QWidget>

namespace {

// The message a window gets when it is asked to close; its value on Windows.
constexpr UINT kCloseMessage = 0x0010;

class WindowManagerPlugin : public vitrail::Plugin {
 public:
  explicit WindowManagerPlugin(VitrailDesktopPluginRegistrarRef registrar)
      : registrar_(registrar),
        channel_(VitrailDesktopPluginRegistrarGetMessenger(registrar), "morvado/window_manager",
                 [this](const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
                   handle(call, std::move(result));
                 }) {
    VitrailDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar_, &WindowManagerPlugin::onWindowMessage,
                                                                    this);
  }

  ~WindowManagerPlugin() override {
    VitrailDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar_, &WindowManagerPlugin::onWindowMessage);
  }

 private:
  static bool onWindowMessage(HWND, UINT message, WPARAM, LPARAM, void* userData, LRESULT* result) {
    auto* self = static_cast<WindowManagerPlugin*>(userData);
    if (message != kCloseMessage || !self->preventClose_ || self->closing_) return false;
    self->channel_.notifyApp("closeRequested", {});
    *result = 0;
    return true;
  }

  // Closed on a later turn of the event loop: closing shuts the engine down, this plugin with it.
  void closeWindow(QWidget* shown) {
    closing_ = true;
    QMetaObject::invokeMethod(
        shown, [target = QPointer<QWidget>(shown)] {
          if (target) target->close();
        },
        Qt::QueuedConnection);
  }

  QWidget* window() const {
    auto* view = reinterpret_cast<QWidget*>(VitrailDesktopViewGetHWND(VitrailDesktopPluginRegistrarGetView(registrar_)));
    return view != nullptr ? view->window() : nullptr;
  }

  void handle(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
    QWidget* shown = window();
    if (call.method == "ensureInitialized") return result->success(shown != nullptr);
    if (call.method == "setPreventClose") {
      const bool* prevent = call.arguments.as<bool>();
      if (prevent == nullptr) return result->error("bad-arguments", "setPreventClose takes true or false.");
      preventClose_ = *prevent;
      return result->success();
    }
    if (call.method == "isPreventClose") return result->success(preventClose_);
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
    } else if (call.method == "close") {
      closeWindow(shown);
      result->success();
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
  bool preventClose_ = false;
  bool closing_ = false;
};

}  // namespace

void WindowManagerPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepPluginAlive(registrar, std::make_unique<WindowManagerPlugin>(registrar));
}
