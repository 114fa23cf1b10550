// The engine layer's C interface, as the host program calls it. Handles are
// opaque; everything of Qt stays behind this header.
#pragma once

#include "vitrail/vitrail_export.h"
#include "vitrail/vitrail_plugin_registrar.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VitrailDesktopEngine* VitrailDesktopEngineRef;
typedef struct VitrailDesktopViewController* VitrailDesktopViewControllerRef;

// What the engine runs. Relative paths are taken from the program's folder.
typedef struct {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* app_library_path;
  const char* entry_point;  // may be null or empty: the app's default entry
  int entry_point_argc;     // UTF-8 arguments, without the program name
  const char** entry_point_argv;
} VitrailDesktopEngineProperties;

VITRAIL_EXPORT VitrailDesktopEngineRef VitrailDesktopEngineCreate(const VitrailDesktopEngineProperties* properties);

// Takes over the engine (also on failure) and runs the app's entry. Width and
// height are physical pixels. Null when the app cannot be loaded or started.
VITRAIL_EXPORT VitrailDesktopViewControllerRef VitrailDesktopViewControllerCreate(int width, int height,
                                                                                  VitrailDesktopEngineRef engine);
// Shuts down the view and the engine.
VITRAIL_EXPORT void VitrailDesktopViewControllerDestroy(VitrailDesktopViewControllerRef controller);
VITRAIL_EXPORT VitrailDesktopViewRef VitrailDesktopViewControllerGetView(VitrailDesktopViewControllerRef controller);
// Schedules a frame, so that a next-frame callback set after the first frame still fires.
VITRAIL_EXPORT void VitrailDesktopViewControllerForceRedraw(VitrailDesktopViewControllerRef controller);
// Offers a message of the top-level window to the engine and its plugins; true
// when one of them handled it, with the result in `result`.
VITRAIL_EXPORT bool VitrailDesktopViewControllerHandleTopLevelWindowProc(VitrailDesktopViewControllerRef controller,
                                                                         HWND hwnd, UINT message, WPARAM wparam,
                                                                         LPARAM lparam, LRESULT* result);

VITRAIL_EXPORT HWND VitrailDesktopViewGetHWND(VitrailDesktopViewRef view);

// The registrar of the plugin `plugin_name` (UTF-8); the same one for the same name.
VITRAIL_EXPORT VitrailDesktopPluginRegistrarRef VitrailDesktopEngineGetPluginRegistrar(VitrailDesktopEngineRef engine,
                                                                                        const char* plugin_name);

typedef void (*VitrailDesktopOnNextFrameCallback)(void* user_data);
// Runs `callback` once, on the thread of the message loop, after the next frame was rendered.
VITRAIL_EXPORT void VitrailDesktopEngineSetNextFrameCallback(VitrailDesktopEngineRef engine,
                                                             VitrailDesktopOnNextFrameCallback callback,
                                                             void* user_data);
VITRAIL_EXPORT void VitrailDesktopEngineReloadSystemFonts(VitrailDesktopEngineRef engine);

// The monitor's DPI; 96 is 100 %.
VITRAIL_EXPORT UINT VitrailDesktopGetDpiForMonitor(HMONITOR monitor);
// Points the engine's own output at the process's current standard streams.
VITRAIL_EXPORT void VitrailDesktopResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
