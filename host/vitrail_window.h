// The main window: hosts the engine's view and shows itself after the first frame.
#pragma once

#include "vitrail_project.h"
#include "vitrail_view_controller.h"
#include "win32_window.h"

#include <memory>

class VitrailWindow : public Win32Window {
 public:
  explicit VitrailWindow(const VitrailProject& project);
  ~VitrailWindow() override;

 protected:
  LRESULT MessageHandler(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool OnCreate() override;
  void OnDestroy() override;

 private:
  VitrailProject project_;
  std::unique_ptr<VitrailViewController> viewController_;
};
