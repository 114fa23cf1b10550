/*
 * Ties the engine's view to a native window. Creation builds the controller at the client area's
 * size, registers the plugins, embeds the view and asks for a frame; the window shows when that
 * frame arrives. Messages go to the engine first and reach the base class only if it leaves them
 * unanswered.
 */
#include "vitrail_window.h"

#include "plugin_registrant.h"

VitrailWindow::VitrailWindow(const VitrailProject& project) : project_(project) {}

VitrailWindow::~VitrailWindow() { viewController_.reset(); }

bool VitrailWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;
  const RECT frame = GetClientArea();
  viewController_ = std::make_unique<VitrailViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
  if (viewController_->engine() == nullptr || viewController_->view() == nullptr) return false;
  RegisterPlugins(viewController_->engine());
  SetChildContent(viewController_->GetNativeWindow());
  // Set before the redraw is requested, so that the frame finds it; without that frame the window
  // would stay hidden.
  viewController_->SetNextFrameCallback([this] { Show(); });
  viewController_->ForceRedraw();
  return true;
}

void VitrailWindow::OnDestroy() {
  if (viewController_) {
    // Emptying the member first makes MessageHandler skip the engine for messages that arrive
    // while it shuts down.
    std::unique_ptr<VitrailViewController> released = std::move(viewController_);
    released.reset();
  }
  Win32Window::OnDestroy();
}

LRESULT VitrailWindow::MessageHandler(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (viewController_) {
    if (std::optional<LRESULT> result = viewController_->HandleTopLevelWindowProc(hwnd, message, wparam, lparam)) {
      return *result;
    }
  }
  if (message == WM_FONTCHANGE && viewController_) viewController_->ReloadSystemFonts();
  return Win32Window::MessageHandler(hwnd, message, wparam, lparam);
}
