// Window classes and windows over PlatformWindow. Positions and sizes are in
// device pixels, as on Windows; Qt places widgets in logical pixels.
#include "platform_window.h"
#include "win32_platform.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>

#include <map>
#include <string>

namespace {

// Holds a registered class under its own copy of the name. description.lpszClassName points into
// that copy, so a stored record must stay where it is; map nodes keep their address when other
// classes come and go.
struct ClassRecord {
  WNDCLASSW description;
  std::wstring name;
  ATOM atom;
};

std::map<std::wstring, ClassRecord>& windowClasses() {
  static std::map<std::wstring, ClassRecord> classes;
  return classes;
}

// A window handle is the widget's own pointer, so turning one into the other costs nothing, and
// null stays null. Nothing checks that the widget still lives.
QWidget* widgetOf(HWND hwnd) { return reinterpret_cast<QWidget*>(hwnd); }

// Icons are the program's Qt resources, named by their resource number.
QIcon* iconResource(int id) {
  // Each icon is made on first request and kept until the program ends. Its address serves as the
  // HICON, which works because map nodes do not move. An icon that is not found is not stored, so
  // the next request looks again.
  static std::map<int, QIcon> icons;
  auto found = icons.find(id);
  if (found == icons.end()) {
    QIcon icon(QStringLiteral(":/win32/icon/%1").arg(id));
    if (icon.isNull()) return nullptr;
    found = icons.emplace(id, icon).first;
  }
  return &found->second;
}

// Windows passes a resource number in place of a name pointer when only the low 16 bits are used:
// 101 shifted right by 16 gives 0, while a real string's address gives more.
bool isIntResource(LPCWSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// Rounds every value on its own. At ratio 1.5 an x of 101 becomes 67 and a width of 301 becomes
// 201.
QRect logicalRect(int x, int y, int width, int height, qreal ratio) {
  return QRect(qRound(x / ratio), qRound(y / ratio), qRound(width / ratio), qRound(height / ratio));
}

// A point that lies on no screen falls back to the primary one, so the caller still gets a ratio
// to work with.
QScreen* screenAtDevicePoint(int x, int y) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (deviceGeometry(screen).contains(x, y)) return screen;
  }
  return QGuiApplication::primaryScreen();
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  static ATOM nextAtom = 0xC000;
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
  std::wstring name(windowClass->lpszClassName);
  // A second registration under the same name fails and leaves the first as it was. It also uses
  // up no atom, because the counter moves only after these checks.
  if (windowClasses().count(name) > 0) return 0;
  ClassRecord record{*windowClass, name, nextAtom++};
  const ATOM atom = record.atom;
  auto& stored = windowClasses().emplace(name, std::move(record)).first->second;
  // The caller's string may be gone after this call, so the description must point to the stored
  // copy. This has to follow the move into the map, since moving a short string changes the
  // address of its characters.
  stored.description.lpszClassName = stored.name.c_str();
  return atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  const std::wstring name(className);
  // A class stays registered as long as a window of it exists.
  if (windowClasses().count(name) == 0 || PlatformWindow::countOfClass(name) > 0) return FALSE;
  windowClasses().erase(name);
  return TRUE;
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  if (!isIntResource(name)) return nullptr;
  return reinterpret_cast<HICON>(iconResource(static_cast<int>(reinterpret_cast<uintptr_t>(name))));
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // Only the arrow: a handle that stands for Qt's arrow cursor.
  if (name != IDC_ARROW) return nullptr;
  // Qt::ArrowCursor is 0, which would look like a null handle, so the handle is the shape plus
  // one. CreateWindowExW takes the one off again.
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(Qt::ArrowCursor) + 1);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Widgets can exist only under a QApplication; a plain QCoreApplication or none at all makes
  // creation fail.
  if (className == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  const auto found = windowClasses().find(className);
  if (found == windowClasses().end()) return nullptr;
  const WNDCLASSW& windowClass = found->second.description;

  // The window procedure may delete the window during the creation messages. The QPointer then
  // turns null, where a plain pointer would dangle.
  QPointer<PlatformWindow> window = new PlatformWindow(found->first, windowClass.lpfnWndProc, widgetOf(parent));
  if (windowName != nullptr) window->setWindowTitle(QString::fromWCharArray(windowName));
  if (windowClass.hIcon != nullptr) window->setWindowIcon(*reinterpret_cast<QIcon*>(windowClass.hIcon));
  if (windowClass.hCursor != nullptr) {
    window->setCursor(static_cast<Qt::CursorShape>(reinterpret_cast<uintptr_t>(windowClass.hCursor) - 1));
  }
  // A child takes its parent's ratio. A top-level window has not been placed yet, so the screen
  // under its requested corner decides.
  const qreal ratio = parent != nullptr ? pixelRatioOf(widgetOf(parent)) : screenAtDevicePoint(x, y)->devicePixelRatio();
  window->setGeometry(logicalRect(x, y, width, height, ratio));

  // The fields follow the order of CREATESTRUCTW: height comes before width and y before x. The
  // struct lives on this stack frame, so a handler must copy what it needs from it.
  CREATESTRUCTW creation{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
  const HWND hwnd = window->handle();
  // WM_NCCREATE refuses with zero, WM_CREATE with -1. A refusal of the first means the second is
  // never sent.
  if (!window->send(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creation)) ||
      window->send(WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
    if (window) DestroyWindow(hwnd);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) window->show();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  PlatformWindow* window = PlatformWindow::from(hwnd);
  if (window == nullptr || window->destroying) return FALSE;
  // Set before hiding and sending, because a handler may call DestroyWindow again; that nested
  // call then returns FALSE instead of deleting the window twice.
  window->destroying = true;
  window->hide();
  window->send(WM_DESTROY, 0, 0);
  window->send(WM_NCDESTROY, 0, 0);
  // Inside one of its own messages the widget is still on the call stack.
  if (window->insideMessage()) {
    window->deleteLater();
  } else {
    delete window;
  }
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // Zero here would make CreateWindowExW give up. WM_CREATE can take the default, since 0 lets
    // creation go on.
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  PlatformWindow* window = PlatformWindow::from(hwnd);
  if (window == nullptr || index != GWLP_USERDATA) return 0;
  // Returns the value that was there before. Zero can thus mean a first store as well as a
  // failure.
  return std::exchange(window->userData, value);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  PlatformWindow* window = PlatformWindow::from(hwnd);
  if (window == nullptr || index != GWLP_USERDATA) return 0;
  return window->userData;
}

BOOL ShowWindow(HWND hwnd, int command) {
  QWidget* widget = widgetOf(hwnd);
  if (widget == nullptr) return FALSE;
  const bool wasVisible = widget->isVisible();
  if (command == SW_HIDE) {
    widget->hide();
  } else if (command == SW_SHOWNORMAL) {
    widget->showNormal();
  } else {
    widget->show();
  }
  // The result tells whether the window was visible before the call, not whether the call worked.
  return wasVisible ? TRUE : FALSE;
}

HWND SetParent(HWND child, HWND parent) {
  QWidget* widget = widgetOf(child);
  if (widget == nullptr) return nullptr;
  const HWND previous = reinterpret_cast<HWND>(widget->parentWidget());
  // Qt hides a widget when its parent changes, which is why a child must be shown again below.
  // With a null parent it becomes a top-level window and stays hidden.
  widget->setParent(widgetOf(parent));
  // A child window shows with its parent, as a visible child window does.
  if (parent != nullptr) widget->show();
  return previous;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  QWidget* widget = widgetOf(hwnd);
  if (widget == nullptr) return FALSE;
  widget->setGeometry(logicalRect(x, y, width, height, pixelRatioOf(widget)));
  if (repaint) widget->update();
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT) {
  // The host asks only for a new place and size, never for a new z-order or activation.
  QWidget* widget = widgetOf(hwnd);
  if (widget == nullptr) return FALSE;
  widget->setGeometry(logicalRect(x, y, width, height, pixelRatioOf(widget)));
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  QWidget* widget = widgetOf(hwnd);
  if (widget == nullptr || rect == nullptr) return FALSE;
  // Turns the logical size back into device pixels, which may differ from the size asked for by
  // rounding: at ratio 1.5 a width of 301 is kept as 201 and reported as 302.
  const qreal ratio = pixelRatioOf(widget);
  *rect = RECT{0, 0, static_cast<LONG>(qRound(widget->width() * ratio)),
               static_cast<LONG>(qRound(widget->height() * ratio))};
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  const HWND previous = reinterpret_cast<HWND>(QApplication::focusWidget());
  // A null handle leaves the focus where it is and just reports the current holder.
  if (QWidget* widget = widgetOf(hwnd)) widget->setFocus(Qt::OtherFocusReason);
  return previous;
}
