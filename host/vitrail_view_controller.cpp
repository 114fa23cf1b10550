/*
 * Wraps the engine's C interface in one object whose lifetime spans the view controller's. The
 * constructor turns the project into engine properties, creates the engine and passes it to a view
 * controller; the destructor destroys that controller. Frame callbacks come back through a static
 * function that finds the object by its user data pointer, so the object must not move while one
 * is pending.
 */
#include "vitrail_view_controller.h"

#include <iostream>

VitrailViewController::VitrailViewController(int width, int height, const VitrailProject& project) {
  std::vector<const char*> arguments;
  // These pointers borrow the project's strings, so both the project and this vector must outlive
  // the create call.
  for (const auto& argument : project.entry_point_arguments()) arguments.push_back(argument.c_str());
  VitrailDesktopEngineProperties properties{};
  properties.assets_path = project.assetsPath().c_str();
  properties.icu_data_path = project.icuDataPath().c_str();
  properties.app_library_path = project.appLibraryPath().c_str();
  properties.entry_point = "";
  properties.entry_point_argc = static_cast<int>(arguments.size());
  properties.entry_point_argv = arguments.data();

  VitrailDesktopEngineRef engine = VitrailDesktopEngineCreate(&properties);
  controller_ = VitrailDesktopViewControllerCreate(width, height, engine);
  if (controller_ == nullptr) {
    std::cerr << "Failed to create view controller." << std::endl;
    return;
  }
  // Stored only on success, so a null engine() tells the caller that creation failed. The
  // controller has taken over the engine by then, which is why the destructor does not release it
  // separately.
  engine_ = engine;
  view_ = VitrailDesktopViewControllerGetView(controller_);
}

VitrailViewController::~VitrailViewController() {
  if (controller_ != nullptr) VitrailDesktopViewControllerDestroy(controller_);
}

void VitrailViewController::SetNextFrameCallback(std::function<void()> callback) {
  nextFrame_ = std::move(callback);
  VitrailDesktopEngineSetNextFrameCallback(engine_, &VitrailViewController::OnNextFrame, this);
}

void VitrailViewController::OnNextFrame(void* userData) {
  auto* self = static_cast<VitrailViewController*>(userData);
  // Taken out of the member before the call, so it runs once and may itself set a callback for a
  // later frame without overwriting the function being run.
  std::function<void()> callback = std::move(self->nextFrame_);
  self->nextFrame_ = nullptr;
  if (callback) callback();
}

void VitrailViewController::ForceRedraw() { VitrailDesktopViewControllerForceRedraw(controller_); }

void VitrailViewController::ReloadSystemFonts() { VitrailDesktopEngineReloadSystemFonts(engine_); }

std::optional<LRESULT> VitrailViewController::HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                                       LPARAM lparam) {
  LRESULT result = 0;
  if (VitrailDesktopViewControllerHandleTopLevelWindowProc(controller_, hwnd, message, wparam, lparam, &result)) {
    return result;
  }
  return std::nullopt;
}
