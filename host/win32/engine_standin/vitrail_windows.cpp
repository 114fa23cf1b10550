// A minimal Windows stand-in for the engine layer, so the host builds and
// runs on Windows: the view is a plain child window, a frame is a posted
// message to it, and the plugins' channels carry nothing.
#include "vitrail/vitrail_desktop.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kViewClass = L"VITRAIL_STANDIN_VIEW";
// Values from WM_APP upward are free for a program's own messages, so this cannot clash with a
// system message.
constexpr UINT kFrameMessage = WM_APP + 1;

}  // namespace

struct VitrailDesktopEngine;

// One plugin's access to the engine. The engine owns it, so the back pointer stays valid for the
// registrar's whole life.
struct VitrailDesktopPluginRegistrar {
  VitrailDesktopEngine* engine = nullptr;
  VitrailDesktopOnPluginRegistrarDestroyed onDestroyed = nullptr;
};

struct WindowProcDelegate {
  VitrailDesktopWindowProcDelegate callback = nullptr;
  void* userData = nullptr;
};

// State shared by the view and the plugins. The vector owns the registrars and the name map only
// points to them; holding them by unique_ptr keeps those addresses valid as the vector grows.
struct VitrailDesktopEngine {
  std::wstring appLibraryPath;
  std::vector<WindowProcDelegate> windowProcDelegates;
  std::vector<std::unique_ptr<VitrailDesktopPluginRegistrar>> registrars;
  std::map<std::string, VitrailDesktopPluginRegistrar*> registrarsByName;
  VitrailDesktopOnNextFrameCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;

  ~VitrailDesktopEngine() {
    // Runs the handlers in reverse order of creation, so a later plugin goes before those it may
    // build on. The members still exist at this point, so a handler can still unregister its
    // delegate.
    for (auto it = registrars.rbegin(); it != registrars.rend(); ++it) {
      if ((*it)->onDestroyed != nullptr) (*it)->onDestroyed(it->get());
    }
  }
};

// Owns the engine through the pointer, but the view is a bare handle that
// VitrailDesktopViewControllerDestroy has to destroy.
struct VitrailDesktopViewController {
  std::unique_ptr<VitrailDesktopEngine> engine;
  HWND view = nullptr;
};

namespace {

std::wstring besideProgram(const std::wstring& path) {
  // A drive letter or a leading backslash marks a path to keep as it is. Otherwise, with the
  // program at C:\app\host.exe, "data\app.so" becomes C:\app\data\app.so, whatever the current
  // directory is.
  if (path.size() > 1 && (path[1] == L':' || path[0] == L'\\')) return path;
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder(program, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + path;
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kFrameMessage) {
    auto* engine = reinterpret_cast<VitrailDesktopEngine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The user data is null until VitrailDesktopViewControllerCreate has stored the engine, and a
    // frame may come with no callback waiting.
    if (engine != nullptr && engine->nextFrame != nullptr) {
      VitrailDesktopOnNextFrameCallback callback = engine->nextFrame;
      // Cleared before the call, so each callback serves one frame and one set from inside the
      // callback is not lost.
      engine->nextFrame = nullptr;
      callback(engine->nextFrameData);
    }
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
    // The system colour plus one is the form in which FillRect accepts a colour index as a brush.
    HDC dc = BeginPaint(hwnd, &paint);
    FillRect(dc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void registerViewClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = &ViewProc;
  viewClass.hInstance = GetModuleHandleW(nullptr);
  viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  viewClass.lpszClassName = kViewClass;
  // Remembers only success, so a failed registration is tried again with the next view.
  registered = RegisterClassW(&viewClass) != 0;
}

}  // namespace

extern "C" {

VitrailDesktopEngineRef VitrailDesktopEngineCreate(const VitrailDesktopEngineProperties* properties) {
  if (properties == nullptr || properties->app_library_path == nullptr) return nullptr;
  auto* engine = new VitrailDesktopEngine();
  engine->appLibraryPath = besideProgram(properties->app_library_path);
  return engine;
}

VitrailDesktopViewControllerRef VitrailDesktopViewControllerCreate(int width, int height,
                                                                   VitrailDesktopEngineRef engine) {
  // Takes ownership at once, so every early return below frees the engine. The caller must not use
  // the engine after a null result.
  std::unique_ptr<VitrailDesktopEngine> owned(engine);
  if (!owned) return nullptr;
  if (GetFileAttributesW(owned->appLibraryPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "The app library is missing.\n");
    return nullptr;
  }
  registerViewClass();
  // A child window needs a parent from the start. The message-only parent keeps it off the screen
  // until the host puts it into a real window.
  HWND view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (view == nullptr) return nullptr;
  // The window keeps a plain pointer to the engine. Moving the unique_ptr into the controller
  // below does not change that address.
  SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.get()));
  auto* controller = new VitrailDesktopViewController();
  controller->engine = std::move(owned);
  controller->view = view;
  return controller;
}

void VitrailDesktopViewControllerDestroy(VitrailDesktopViewControllerRef controller) {
  if (controller == nullptr) return;
  // The view may already be gone, since Windows destroys children with their parent. It has to go
  // before the engine is deleted, because ViewProc reads the engine through it.
  if (IsWindow(controller->view)) DestroyWindow(controller->view);
  delete controller;
}

VitrailDesktopViewRef VitrailDesktopViewControllerGetView(VitrailDesktopViewControllerRef controller) {
  // The view reference is the window handle under another type; VitrailDesktopViewGetHWND casts it
  // back.
  return controller != nullptr ? reinterpret_cast<VitrailDesktopViewRef>(controller->view) : nullptr;
}

void VitrailDesktopViewControllerForceRedraw(VitrailDesktopViewControllerRef controller) {
  // Posted rather than sent: the call returns at once and the frame callback runs later, from the
  // message loop.
  if (controller != nullptr) PostMessageW(controller->view, kFrameMessage, 0, 0);
}

bool VitrailDesktopViewControllerHandleTopLevelWindowProc(VitrailDesktopViewControllerRef controller, HWND hwnd,
                                                          UINT message, WPARAM wparam, LPARAM lparam,
                                                          LRESULT* result) {
  if (controller == nullptr) return false;
  // A delegate may register or unregister while it handles a message: ask a copy.
  const std::vector<WindowProcDelegate> asked = controller->engine->windowProcDelegates;
  for (const WindowProcDelegate& delegate : asked) {
    LRESULT answer = 0;
    // Delegates are asked in the order of registration and the first to return true ends the
    // search. Each gets a fresh answer, so what a declining delegate wrote is dropped.
    if (delegate.callback(hwnd, message, wparam, lparam, delegate.userData, &answer)) {
      if (result != nullptr) *result = answer;
      return true;
    }
  }
  return false;
}

HWND VitrailDesktopViewGetHWND(VitrailDesktopViewRef view) { return reinterpret_cast<HWND>(view); }

VitrailDesktopPluginRegistrarRef VitrailDesktopEngineGetPluginRegistrar(VitrailDesktopEngineRef engine,
                                                                        const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  // Looking up a new name adds a null entry, which the reference then fills. Asking again for the
  // same name returns the same registrar.
  auto& registrar = engine->registrarsByName[plugin_name];
  if (registrar == nullptr) {
    engine->registrars.push_back(std::make_unique<VitrailDesktopPluginRegistrar>());
    engine->registrars.back()->engine = engine;
    registrar = engine->registrars.back().get();
  }
  return registrar;
}

void VitrailDesktopEngineSetNextFrameCallback(VitrailDesktopEngineRef engine,
                                              VitrailDesktopOnNextFrameCallback callback, void* user_data) {
  if (engine == nullptr) return;
  // There is one slot, so a new callback replaces a waiting one. The user data must stay valid
  // until the frame has come.
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
}

void VitrailDesktopEngineReloadSystemFonts(VitrailDesktopEngineRef) {}

UINT VitrailDesktopGetDpiForMonitor(HMONITOR monitor) {
  UINT dpiX = 96;
  UINT dpiY = 96;
  // 96 dots per inch is 100 % scaling, the fallback when the monitor cannot be queried.
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) return 96;
  return dpiX;
}

void VitrailDesktopResyncOutputStreams(void) {}

VitrailDesktopMessengerRef VitrailDesktopPluginRegistrarGetMessenger(VitrailDesktopPluginRegistrarRef registrar) {
  // The registrar's address serves as a non-null token; the messenger functions below never look
  // at it.
  return reinterpret_cast<VitrailDesktopMessengerRef>(registrar);
}

VitrailDesktopViewRef VitrailDesktopPluginRegistrarGetView(VitrailDesktopPluginRegistrarRef) { return nullptr; }

void VitrailDesktopPluginRegistrarSetDestructionHandler(VitrailDesktopPluginRegistrarRef registrar,
                                                        VitrailDesktopOnPluginRegistrarDestroyed callback) {
  if (registrar != nullptr) registrar->onDestroyed = callback;
}

void VitrailDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(VitrailDesktopPluginRegistrarRef registrar,
                                                                    VitrailDesktopWindowProcDelegate delegate,
                                                                    void* user_data) {
  if (registrar == nullptr || delegate == nullptr) return;
  // Removing the function first keeps it in the list once, so a message does not reach it twice.
  // Registering again thus replaces its user data and moves it to the end. The match is by
  // function alone.
  VitrailDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar, delegate);
  registrar->engine->windowProcDelegates.push_back({delegate, user_data});
}

void VitrailDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(VitrailDesktopPluginRegistrarRef registrar,
                                                                      VitrailDesktopWindowProcDelegate delegate) {
  if (registrar == nullptr) return;
  std::erase_if(registrar->engine->windowProcDelegates,
                [delegate](const WindowProcDelegate& kept) { return kept.callback == delegate; });
}

void VitrailDesktopMessengerSetCallback(VitrailDesktopMessengerRef, const char*, VitrailDesktopMessageCallback,
                                        void*) {}

bool VitrailDesktopMessengerSendResponse(VitrailDesktopMessengerRef, const VitrailDesktopMessageResponseHandle*,
                                         const uint8_t*, size_t) {
  // False tells the caller that nothing was delivered.
  return false;
}

bool VitrailDesktopMessengerSend(VitrailDesktopMessengerRef, const char*, const uint8_t*, size_t) { return false; }

}  // extern "C"
