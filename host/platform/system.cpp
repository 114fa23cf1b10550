// Monitors, the theme registry value, the title-bar attribute, modules and COM.
#include "platform_window.h"
#include "win32_platform.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";
// The only attribute DwmSetWindowAttribute accepts.
constexpr DWORD kUseImmersiveDarkMode = 20;

// The desktop's theme variant on the X window, which window managers use for the title bar.
void setThemeVariant(QWidget* widget, bool dark) {
  // Only the xcb platform has X windows; others (offscreen, minimal) may still answer for an X connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Without a native window there is nothing to set the property on yet, so the call has no
  // effect.
  if (x11 == nullptr || widget->windowHandle() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const char* name = "_GTK_THEME_VARIANT";
  // Passing 0 lets the server create the atom if it does not exist. Each reply is waited for, and
  // may be null on an error, hence the check before use.
  xcb_intern_atom_reply_t* property =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  xcb_intern_atom_reply_t* utf8 =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "UTF8_STRING"), nullptr);
  if (property != nullptr && utf8 != nullptr) {
    const char* variant = dark ? "dark" : "light";
    // The format 8 means the value is a run of bytes, and replace mode drops the former variant
    // when the theme changes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget->winId()),
                        property->atom, utf8->atom, 8, std::strlen(variant), variant);
    // xcb buffers requests; the flush sends this one now instead of with some later request.
    xcb_flush(connection);
  }
  // xcb replies belong to the caller and are released with free, which also accepts null.
  std::free(property);
  std::free(utf8);
}

// Horizontal plus vertical distance, 0 for a point inside. For an area from x 0 to 1919, a point
// at x 2000 on a row within it is 81 away.
int distanceTo(const QRect& area, const QPoint& point) {
  const int dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
  const int dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
  return dx + dy;
}

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD) {
  // Every flag ends at a monitor here: the nearest one.
  QScreen* nearest = QGuiApplication::primaryScreen();
  int best = std::numeric_limits<int>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const int distance = distanceTo(deviceGeometry(screen), QPoint(point.x, point.y));
    // The strict comparison keeps the first screen in Qt's list when two are equally near. With no
    // screens at all the result is null.
    if (distance < best) {
      best = distance;
      nearest = screen;
    }
  }
  return reinterpret_cast<HMONITOR>(nearest);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  const auto* screen = reinterpret_cast<const QScreen*>(monitor);
  // The caller has to fill in cbSize first, as on Windows; a smaller size is refused before
  // anything is written.
  if (screen == nullptr || info == nullptr || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  const auto toRect = [](const QRect& area) {
    // RECT's right and bottom lie just past the area, while QRect::right() is the last pixel
    // inside. For a width of 1920 at left 0 this gives 1920, not 1919.
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  };
  info->rcMonitor = toRect(deviceGeometry(screen));
  // The available geometry leaves out panels and docks where the desktop reports them.
  info->rcWork = toRect(deviceGeometry(screen, screen->availableGeometry()));
  info->dwFlags = screen == QGuiApplication::primaryScreen() ? 1 : 0;  // MONITORINFOF_PRIMARY
  return TRUE;
}

LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, DWORD* type, void* data, DWORD* size) {
  // The one value read here: whether apps use a light theme, from the desktop's palette.
  if (key != HKEY_CURRENT_USER || subKey == nullptr || value == nullptr || std::wstring(subKey) != kThemeKey ||
      std::wstring(value) != kLightThemeValue || (flags & RRF_RT_REG_DWORD) == 0) {
    return ERROR_FILE_NOT_FOUND;
  }
  constexpr DWORD kRegDword = 4;
  if (type != nullptr) *type = kRegDword;
  // Without a buffer the call only reports the type and the size needed.
  if (data == nullptr) {
    if (size != nullptr) *size = sizeof(DWORD);
    return ERROR_SUCCESS;
  }
  if (size == nullptr || *size < sizeof(DWORD)) return ERROR_MORE_DATA;
  // Lightness runs from 0 to 255; a window background in the upper half counts as light.
  const DWORD light = QGuiApplication::palette().color(QPalette::Window).lightness() >= 128 ? 1 : 0;
  // Copied as bytes, so the caller's buffer needs no particular alignment.
  std::memcpy(data, &light, sizeof light);
  *size = sizeof(DWORD);
  return ERROR_SUCCESS;
}

// Accepts just the dark title bar attribute with a BOOL value. S_OK means the arguments were
// accepted, even on platforms where setThemeVariant does nothing.
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, DWORD size) {
  auto* widget = reinterpret_cast<QWidget*>(hwnd);
  if (widget == nullptr || attribute != kUseImmersiveDarkMode || value == nullptr || size != sizeof(BOOL)) {
    return E_INVALIDARG;
  }
  BOOL dark = FALSE;
  std::memcpy(&dark, value, sizeof dark);
  setThemeVariant(widget, dark != FALSE);
  return S_OK;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name != nullptr) return nullptr;
  // Only its address matters: a non-null value that stays the same for the whole run. It did not
  // come from dlopen, so it is no handle for GetProcAddress or FreeLibrary.
  static char program;
  return reinterpret_cast<HMODULE>(&program);
}

HMODULE LoadLibraryA(LPCSTR name) {
  if (name == nullptr) return nullptr;
  // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not at its
  // first call. RTLD_LOCAL keeps its symbols from serving other libraries; they are reached
  // through GetProcAddress.
  return reinterpret_cast<HMODULE>(dlopen(name, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

// dlclose reports success as 0, the reverse of a BOOL, so the result is compared and turned round.
BOOL FreeLibrary(HMODULE module) { return module != nullptr && dlclose(module) == 0 ? TRUE : FALSE; }

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }

void CoUninitialize() {}
