// A top-level window that routes its messages to virtual operations.
#pragma once

#include "win32_api.h"

#include <string>

class Win32Window {
 public:
  // Logical pixels (96 per inch).
  struct Point {
    int x;
    int y;
    Point(int x, int y) : x(x), y(y) {}
  };
  struct Size {
    int width;
    int height;
    Size(int width, int height) : width(width), height(height) {}
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window hidden, scaled to the DPI of the monitor at `origin`.
  bool Create(const std::wstring& title, const Point& origin, const Size& size);
  bool Show();
  void Destroy();
  void SetChildContent(HWND content);
  void SetQuitOnClose(bool quit_on_close);
  RECT GetClientArea();

 protected:
  virtual LRESULT MessageHandler(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool OnCreate();
  virtual void OnDestroy();

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  static void UpdateTheme(HWND window);

  bool quitOnClose_ = false;
  HWND windowHandle_ = nullptr;
  HWND childContent_ = nullptr;
};
