/*
 * Registers the window class on the first request and hands out its name until it is unregistered;
 * a later request registers it again.
 */
#include "window_class_registrar.h"

namespace {

constexpr int kAppIconResource = 101;

}  // namespace

WindowClassRegistrar& WindowClassRegistrar::GetInstance() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static WindowClassRegistrar* registrar = new WindowClassRegistrar();
  return *registrar;
}

const wchar_t* WindowClassRegistrar::GetWindowClass(WNDPROC procedure) {
  if (!classRegistered_) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // While the class is registered, a different procedure passed in has no effect.
    windowClass.lpfnWndProc = procedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush Windows does not erase the background.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    classRegistered_ = true;
  }
  return kWindowClassName;
}

void WindowClassRegistrar::UnregisterWindowClass() {
  UnregisterClassW(kWindowClassName, nullptr);
  classRegistered_ = false;
}
