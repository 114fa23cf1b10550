// Owns the engine and its view for the host: made from a project at a size in
// physical pixels; releasing it shuts both down.
#pragma once

#include "vitrail/vitrail_desktop.h"
#include "vitrail_project.h"
#include "win32_api.h"

#include <functional>
#include <optional>

class VitrailViewController {
 public:
  VitrailViewController(int width, int height, const VitrailProject& project);
  ~VitrailViewController();
  VitrailViewController(const VitrailViewController&) = delete;
  VitrailViewController& operator=(const VitrailViewController&) = delete;

  // Null when the view controller could not be made.
  VitrailDesktopEngineRef engine() const { return engine_; }
  VitrailDesktopViewRef view() const { return view_; }
  HWND GetNativeWindow() const { return VitrailDesktopViewGetHWND(view_); }

  void SetNextFrameCallback(std::function<void()> callback);
  void ForceRedraw();
  void ReloadSystemFonts();
  // The engine's result when it handled the message.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static void OnNextFrame(void* userData);

  VitrailDesktopViewControllerRef controller_ = nullptr;
  VitrailDesktopEngineRef engine_ = nullptr;
  VitrailDesktopViewRef view_ = nullptr;
  std::function<void()> nextFrame_;
};
