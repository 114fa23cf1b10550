// The process's one registration of the main window's class.
#pragma once

#include "win32_api.h"

class WindowClassRegistrar {
 public:
  static WindowClassRegistrar& GetInstance();

  // Registers the class on first use; returns its name.
  const wchar_t* GetWindowClass(WNDPROC procedure);
  void UnregisterWindowClass();

  static constexpr const wchar_t* kWindowClassName = L"VITRAIL_RUNNER_WIN32_WINDOW";

 private:
  WindowClassRegistrar() = default;
  bool classRegistered_ = false;
};
