/*
 * Turns Qt's close, resize, activation, theme and screen events into window messages. Each handler
 * passes its message through send(), which calls the window procedure. A shared set of live
 * windows lets a handle be checked before use, and the destroying flag silences the handlers
 * during teardown. Sizes and positions in messages are device pixels, while Qt works in logical
 * ones.
 */
#include "platform_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <set>

namespace {

// Filled by the constructor and emptied by the destructor; holds plain pointers and owns none of
// the windows.
std::set<PlatformWindow*>& liveWindows() {
  static std::set<PlatformWindow*> windows;
  return windows;
}

}  // namespace

qreal pixelRatioOf(const QWidget* widget) {
  // Falls back from the widget's screen to the primary one, and to 1.0 when there is no screen at
  // all.
  const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QRect deviceGeometry(const QScreen* screen) { return deviceGeometry(screen, screen->geometry()); }

QRect deviceGeometry(const QScreen* screen, const QRect& logical) {
  const qreal ratio = screen->devicePixelRatio();
  // Each value is rounded on its own: 1280 x 720 at a ratio of 1.5 gives 1920 x 1080.
  return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
               qRound(logical.height() * ratio));
}

PlatformWindow::PlatformWindow(std::wstring className, WNDPROC procedure, QWidget* parent)
    : QWidget(parent), className_(std::move(className)), procedure_(procedure) {
  liveWindows().insert(this);
  // Only top-level windows follow screen changes; a child window gets no WM_DPICHANGED from here.
  if (parent == nullptr) watchScreen();
}

PlatformWindow::~PlatformWindow() { liveWindows().erase(this); }

PlatformWindow* PlatformWindow::from(HWND hwnd) {
  // The casts mirror handle(), which passes the QWidget address. The pointer is only looked up in
  // the set, not dereferenced, so a stale handle or another kind of widget gives null.
  auto* window = static_cast<PlatformWindow*>(reinterpret_cast<QWidget*>(hwnd));
  return liveWindows().count(window) > 0 ? window : nullptr;
}

int PlatformWindow::countOfClass(const std::wstring& className) {
  int count = 0;
  for (const PlatformWindow* window : liveWindows()) count += window->className_ == className ? 1 : 0;
  return count;
}

LRESULT PlatformWindow::send(UINT message, WPARAM wparam, LPARAM lparam) {
  // A depth rather than a flag, because a procedure may cause further messages while it runs. The
  // window has to outlive the call, since the depth is lowered afterwards.
  ++messageDepth_;
  const LRESULT result = procedure_(handle(), message, wparam, lparam);
  --messageDepth_;
  return result;
}

void PlatformWindow::closeEvent(QCloseEvent* event) {
  // Closing is the window procedure's decision: by default WM_CLOSE destroys the window.
  event->ignore();
  // Closing during destruction must not send another WM_CLOSE.
  if (!destroying) send(WM_CLOSE, 0, 0);
}

void PlatformWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (destroying) return;
  const qreal ratio = pixelRatioOf(this);
  // A window of 800 x 600 logical pixels at a ratio of 1.5 reports 1200 x 900, packed as low and
  // high word.
  send(WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(static_cast<WORD>(qRound(width() * ratio)), static_cast<WORD>(qRound(height() * ratio))));
}

void PlatformWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (destroying) return;
  if (event->type() == QEvent::ActivationChange) {
    send(WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
  } else if (event->type() == QEvent::ThemeChange) {
    send(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  }
}

void PlatformWindow::watchScreen() {
  // The native window exists from here on (unmapped), as a window does after CreateWindowEx.
  winId();
  // Remembered so that onScreenChanged can tell a real scale change from a move between screens of
  // equal scale. The winId() call above also makes windowHandle() available for the connection.
  ratio_ = pixelRatioOf(this);
  connect(windowHandle(), &QWindow::screenChanged, this, &PlatformWindow::onScreenChanged);
}

void PlatformWindow::onScreenChanged() {
  const qreal ratio = pixelRatioOf(this);
  if (qFuzzyCompare(ratio, ratio_) || destroying) return;
  ratio_ = ratio;
  // The suggested rectangle keeps the window's logical size at the new scale.
  const QRect logical = geometry();
  // Lives on the stack: the procedure receives its address in lparam and may use it only while
  // handling the message.
  RECT suggested{static_cast<LONG>(qRound(logical.x() * ratio)), static_cast<LONG>(qRound(logical.y() * ratio)),
                 static_cast<LONG>(qRound((logical.x() + logical.width()) * ratio)),
                 static_cast<LONG>(qRound((logical.y() + logical.height()) * ratio))};
  // 96 dpi is a ratio of 1.0, so 1.5 gives 144; both words carry the same value.
  const auto dpi = static_cast<WORD>(qRound(ratio * 96));
  send(WM_DPICHANGED, static_cast<WPARAM>(MAKELPARAM(dpi, dpi)), reinterpret_cast<LPARAM>(&suggested));
}
