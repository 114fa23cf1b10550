// A window made by CreateWindowExW: a QWidget whose Qt events become the
// window's messages, sent to its class's window procedure.
#pragma once

#include "win32_platform.h"

#include <QWidget>

#include <string>

class PlatformWindow : public QWidget {
  Q_OBJECT

 public:
  PlatformWindow(std::wstring className, WNDPROC procedure, QWidget* parent);
  ~PlatformWindow() override;

  // The live window behind a handle, or null.
  static PlatformWindow* from(HWND hwnd);
  HWND handle() { return reinterpret_cast<HWND>(static_cast<QWidget*>(this)); }
  const std::wstring& className() const { return className_; }
  static int countOfClass(const std::wstring& className);

  LRESULT send(UINT message, WPARAM wparam, LPARAM lparam);
  bool insideMessage() const { return messageDepth_ > 0; }

  LONG_PTR userData = 0;
  bool destroying = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void watchScreen();
  void onScreenChanged();

  std::wstring className_;
  WNDPROC procedure_;
  int messageDepth_ = 0;
  qreal ratio_ = 1.0;
};

// Device pixels per logical pixel where the widget is shown.
qreal pixelRatioOf(const QWidget* widget);

// A screen's place and size in device pixels, as Windows gives monitors.
QRect deviceGeometry(const QScreen* screen);
// An area of the screen in logical pixels, in device pixels.
QRect deviceGeometry(const QScreen* screen, const QRect& logical);
