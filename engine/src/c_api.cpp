// The C interface of the engine layer, over the engine's C++ classes.
#include "engine.h"
#include "engine_view.h"
#include "message_hub.h"
#include "view_controller.h"
#include "vitrail/vitrail_desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using vitrail::Engine;
using vitrail::EngineView;
using vitrail::MessageHub;
using vitrail::RegistrarState;
using vitrail::ViewController;

namespace {

// The handles are the object pointers themselves under opaque types, so these casts add neither
// ownership nor a check, and a null handle stays null.
Engine* toEngine(VitrailDesktopEngineRef engine) { return reinterpret_cast<Engine*>(engine); }
ViewController* toController(VitrailDesktopViewControllerRef controller) {
  return reinterpret_cast<ViewController*>(controller);
}
EngineView* toView(VitrailDesktopViewRef view) { return reinterpret_cast<EngineView*>(view); }
RegistrarState* toRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  return reinterpret_cast<RegistrarState*>(registrar);
}

}  // namespace

extern "C" {

// Returns null for missing properties or a missing library path. The library is not opened here,
// so a wrong path shows up when the view controller is created.
VitrailDesktopEngineRef VitrailDesktopEngineCreate(const VitrailDesktopEngineProperties* properties) {
  if (properties == nullptr || properties->app_library_path == nullptr) return nullptr;
  // A plain QCoreApplication or QGuiApplication fails this cast too: the view is a QWidget, and
  // widgets need a QApplication.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fputs("The engine needs the process's application object.\n", stderr);
    return nullptr;
  }
  return reinterpret_cast<VitrailDesktopEngineRef>(new Engine(*properties));
}

VitrailDesktopViewControllerRef VitrailDesktopViewControllerCreate(int width, int height,
                                                                   VitrailDesktopEngineRef engine) {
  // Ownership passes here. On success the controller keeps the engine; on failure it is destroyed
  // along the way, so once this function returns null the caller's engine handle is dead as well.
  std::unique_ptr<Engine> owned(toEngine(engine));
  if (!owned) return nullptr;
  return reinterpret_cast<VitrailDesktopViewControllerRef>(
      ViewController::create(width, height, std::move(owned)).release());
}

void VitrailDesktopViewControllerDestroy(VitrailDesktopViewControllerRef controller) {
  // Runs the controller's ordered teardown of view, plugins and hub; deleting null does nothing.
  delete toController(controller);
}

VitrailDesktopViewRef VitrailDesktopViewControllerGetView(VitrailDesktopViewControllerRef controller) {
  if (controller == nullptr) return nullptr;
  return reinterpret_cast<VitrailDesktopViewRef>(toController(controller)->view());
}

void VitrailDesktopViewControllerForceRedraw(VitrailDesktopViewControllerRef controller) {
  // The view can be null while the controller still lives, because a parent window that is deleted
  // takes the view with it.
  if (controller == nullptr || toController(controller)->view() == nullptr) return;
  // This schedules a frame for a later turn of the event loop; nothing has been drawn yet when the
  // call returns.
  toController(controller)->view()->requestFrame();
}

bool VitrailDesktopViewControllerHandleTopLevelWindowProc(VitrailDesktopViewControllerRef controller, HWND hwnd,
                                                          UINT message, WPARAM wparam, LPARAM lparam,
                                                          LRESULT* result) {
  // Qt delivers the view's own input itself; only the plugins' delegates take the top-level window's messages.
  if (controller == nullptr) return false;
  return toController(controller)->engine().offerWindowMessage(hwnd, message, wparam, lparam, result);
}

HWND VitrailDesktopViewGetHWND(VitrailDesktopViewRef view) {
  // The HWND carries a QWidget pointer. The step through QWidget* matters, since code that casts
  // the value back to QWidget needs the address of that base.
  return reinterpret_cast<HWND>(static_cast<QWidget*>(toView(view)));
}

VitrailDesktopPluginRegistrarRef VitrailDesktopEngineGetPluginRegistrar(VitrailDesktopEngineRef engine,
                                                                        const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  // Asking twice with one name yields the same registrar.
  return reinterpret_cast<VitrailDesktopPluginRegistrarRef>(toEngine(engine)->registrar(plugin_name));
}

void VitrailDesktopEngineSetNextFrameCallback(VitrailDesktopEngineRef engine,
                                              VitrailDesktopOnNextFrameCallback callback, void* user_data) {
  // There is one slot for one use: a later call replaces the callback, null withdraws it, and
  // frameRendered() empties the slot before it calls.
  if (engine != nullptr) toEngine(engine)->setNextFrameCallback(callback, user_data);
}

void VitrailDesktopEngineReloadSystemFonts(VitrailDesktopEngineRef engine) {
  if (engine != nullptr && toEngine(engine)->view() != nullptr) toEngine(engine)->view()->reloadFonts();
}

UINT VitrailDesktopGetDpiForMonitor(HMONITOR monitor) {
  // The monitor handle is read as a QScreen pointer; null falls back to the primary screen.
  auto* screen = reinterpret_cast<QScreen*>(monitor);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  // A ratio of 1.25 gives 120 and a ratio of 2 gives 192, with 96 as the unscaled value.
  return static_cast<UINT>(qRound(screen->devicePixelRatio() * 96));
}

void VitrailDesktopResyncOutputStreams(void) {
  // Qt writes through the process's descriptors 1 and 2, which follow a reopen by themselves.
  std::fflush(stdout);
  std::fflush(stderr);
}

VitrailDesktopMessengerRef VitrailDesktopPluginRegistrarGetMessenger(VitrailDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr) return nullptr;
  // The messenger is the hub's bare address and holds no share in it. Answers do not depend on it,
  // because each response handle keeps its own share of the hub.
  return toRegistrar(registrar)->engine->hub().messenger();
}

VitrailDesktopViewRef VitrailDesktopPluginRegistrarGetView(VitrailDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr) return nullptr;
  // Null until the view controller has made its view, and null again while the destruction
  // handlers run during the controller's teardown.
  return reinterpret_cast<VitrailDesktopViewRef>(toRegistrar(registrar)->engine->view());
}

void VitrailDesktopPluginRegistrarSetDestructionHandler(VitrailDesktopPluginRegistrarRef registrar,
                                                        VitrailDesktopOnPluginRegistrarDestroyed callback) {
  // Each registrar has one handler: a later call replaces it and null clears it.
  if (registrar != nullptr) toRegistrar(registrar)->onDestroyed = callback;
}

void VitrailDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(VitrailDesktopPluginRegistrarRef registrar,
                                                                    VitrailDesktopWindowProcDelegate delegate,
                                                                    void* user_data) {
  // A null delegate is refused here because offerWindowMessage() calls the stored ones without
  // checking.
  if (registrar != nullptr && delegate != nullptr) toRegistrar(registrar)->engine->addWindowProcDelegate(delegate, user_data);
}

void VitrailDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(VitrailDesktopPluginRegistrarRef registrar,
                                                                      VitrailDesktopWindowProcDelegate delegate) {
  if (registrar != nullptr) toRegistrar(registrar)->engine->removeWindowProcDelegate(delegate);
}

void VitrailDesktopMessengerSetCallback(VitrailDesktopMessengerRef messenger, const char* channel,
                                        VitrailDesktopMessageCallback callback, void* user_data) {
  if (messenger == nullptr || channel == nullptr) return;
  // A null callback removes the channel's handler. This belongs on the UI thread, since the
  // handler map is not locked.
  MessageHub::fromMessenger(messenger)->setPluginHandler(channel, callback, user_data);
}

bool VitrailDesktopMessengerSendResponse(VitrailDesktopMessengerRef, const VitrailDesktopMessageResponseHandle* handle,
                                         const uint8_t* data, size_t data_size) {
  std::vector<uint8_t> answer;
  // Copied because delivery is queued and the caller's buffer may be gone by then. Null data
  // becomes an empty answer, which the app receives as a non-null pointer with size 0, distinct
  // from the null that means no plugin listens.
  if (data != nullptr) answer.assign(data, data + data_size);
  return MessageHub::respond(handle, std::move(answer));
}

bool VitrailDesktopMessengerSend(VitrailDesktopMessengerRef messenger, const char* channel, const uint8_t* data,
                                 size_t data_size) {
  if (messenger == nullptr || channel == nullptr) return false;
  std::vector<uint8_t> message;
  if (data != nullptr) message.assign(data, data + data_size);
  // False once the hub is shut down. True means queued; the message is still dropped if the app
  // has no handler for the channel when it arrives.
  return MessageHub::fromMessenger(messenger)->sendFromPlugin(channel, std::move(message));
}

}  // extern "C"
