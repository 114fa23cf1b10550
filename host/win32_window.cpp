/*
 * Wraps one top-level window and keeps it in step with the monitor's DPI, the system's light or
 * dark theme and the size of a hosted child window. Create() passes the object to Windows, WndProc
 * stores it with the handle on WM_NCCREATE, and later messages reach the virtual MessageHandler
 * through it. Destroy() runs both when called directly and from WM_DESTROY. A count of live
 * objects, shared by the process, decides when the window class is unregistered.
 */
#include "win32_window.h"

#include "vitrail/vitrail_desktop.h"
#include "window_class_registrar.h"

#include <algorithm>

namespace {

// Not in every SDK's headers: the attribute that darkens the title bar.
constexpr DWORD kDwmwaUseImmersiveDarkMode = 20;
constexpr const wchar_t* kThemeRegistryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";

// Counts Win32Window objects, not open windows: an object whose window is closed still counts.
int liveWindowCount = 0;

int Scale(int source, double scaleFactor) { return static_cast<int>(source * scaleFactor); }

// Lets the system scale the title bar with the DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND hwnd) {
  // The function is looked up at run time, so the program still starts on a Windows that lacks it.
  // FreeLibrary gives back only the reference taken here.
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (user32 == nullptr) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  auto* enable = reinterpret_cast<EnableNonClientDpiScaling>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(hwnd);
  FreeLibrary(user32);
}

// The place and size asked for where they fit the monitor's work area; on a smaller screen (1024 x 600) the window
// keeps its place and is cut to the area, so no part of it opens off screen.
RECT FitToWorkArea(HMONITOR monitor, int x, int y, int width, int height) {
  RECT wanted{x, y, x + width, y + height};
  MONITORINFO info{};
  // GetMonitorInfoW needs the structure's size filled in beforehand.
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return wanted;
  const RECT& work = info.rcWork;
  if (wanted.left < work.left || wanted.left >= work.right) wanted.left = work.left;
  if (wanted.top < work.top || wanted.top >= work.bottom) wanted.top = work.top;
  // With a work area of 1920 x 1040, a window at 15,15 of 1920 x 1080 ends at 1920,1040 and so
  // becomes 1905 x 1025.
  wanted.right = std::min<LONG>(wanted.left + width, work.right);
  wanted.bottom = std::min<LONG>(wanted.top + height, work.bottom);
  return wanted;
}

}  // namespace

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  // Counted down first, so that Destroy() sees 0 for the last object and unregisters the class.
  // Overrides of OnDestroy() in derived classes are no longer reached from here.
  --liveWindowCount;
  Destroy();
}

// The monitor is found with the unscaled origin, then place and size are scaled: at 144 DPI the
// factor is 1.5 and a width of 1280 becomes 1920.
bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
  Destroy();
  const wchar_t* windowClass = WindowClassRegistrar::GetInstance().GetWindowClass(&Win32Window::WndProc);

  const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const double scaleFactor = VitrailDesktopGetDpiForMonitor(monitor) / 96.0;

  const RECT frame = FitToWorkArea(monitor, Scale(origin.x, scaleFactor), Scale(origin.y, scaleFactor),
                                    Scale(size.width, scaleFactor), Scale(size.height, scaleFactor));
  // windowHandle_ is not set from the result: WndProc sets it during this call, from the `this`
  // passed last.
  HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, frame.left, frame.top,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;
  UpdateTheme(window);
  return OnCreate();
}

// Returns whether the window was visible before, so the first call on a hidden window gives false.
bool Win32Window::Show() { return ShowWindow(windowHandle_, SW_SHOWNORMAL) != 0; }

void Win32Window::Destroy() {
  // An OnDestroy() override must bear repeated calls: Create() comes here before there is a
  // window, and DestroyWindow sends WM_DESTROY, whose handling calls Destroy() again.
  OnDestroy();
  if (windowHandle_ != nullptr) {
    DestroyWindow(windowHandle_);
    windowHandle_ = nullptr;
  }
  if (liveWindowCount == 0) WindowClassRegistrar::GetInstance().UnregisterWindowClass();
}

void Win32Window::SetChildContent(HWND content) {
  childContent_ = content;
  SetParent(content, windowHandle_);
  // Sized here at once, because WM_SIZE adjusts the child only when the window's size next
  // changes.
  const RECT frame = GetClientArea();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(childContent_);
}

void Win32Window::SetQuitOnClose(bool quit_on_close) { quitOnClose_ = quit_on_close; }

RECT Win32Window::GetClientArea() {
  RECT frame{};
  GetClientRect(windowHandle_, &frame);
  return frame;
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

LRESULT CALLBACK Win32Window::WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    EnableFullDpiSupportIfAvailable(hwnd);
    static_cast<Win32Window*>(creation->lpCreateParams)->windowHandle_ = hwnd;
  } else if (auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
    return window->MessageHandler(hwnd, message, wparam, lparam);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared before Destroy(), which would otherwise call DestroyWindow on a window already
      // being destroyed.
      windowHandle_ = nullptr;
      Destroy();
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      // Windows suggests a rectangle already scaled for the new DPI.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (childContent_ != nullptr) {
        const RECT frame = GetClientArea();
        MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      // Hands the keyboard focus on to the child, so that keys go there and not to the frame.
      if (childContent_ != nullptr) SetFocus(childContent_);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      UpdateTheme(hwnd);
      return 0;
  }
  return DefWindowProcW(windowHandle_, message, wparam, lparam);
}

void Win32Window::UpdateTheme(HWND window) {
  DWORD lightMode = 0;
  DWORD lightModeSize = sizeof(lightMode);
  const LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, kThemeRegistryKey, kLightThemeValue, RRF_RT_REG_DWORD,
                                      nullptr, &lightMode, &lightModeSize);
  // A value of 0 means dark. When it cannot be read, the title bar stays as it is.
  if (result == ERROR_SUCCESS) {
    const BOOL darkMode = lightMode == 0;
    DwmSetWindowAttribute(window, kDwmwaUseImmersiveDarkMode, &darkMode, sizeof(darkMode));
  }
}
