// The engine layer's C interface, as the host program calls it. Handles are
// opaque; everything else the host needs of Qt stays behind this header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VITRAIL_BUILDING_ENGINE)
#define VITRAIL_EXPORT __attribute__((visibility("default")))
#else
#define VITRAIL_EXPORT
#endif

typedef struct VitrailDesktopEngine* VitrailDesktopEngineRef;
typedef struct VitrailDesktopViewController* VitrailDesktopViewControllerRef;
typedef struct VitrailDesktopView* VitrailDesktopViewRef;

// Paths are UTF-8 on Linux. The entry point name may be empty (the app's default entry).
typedef struct {
  const char* assets_path;
  const char* icu_data_path;
  const char* app_library_path;
  const char* entry_point;
  int entry_point_argc;
  const char** entry_point_argv;
} VitrailDesktopEngineProperties;

VITRAIL_EXPORT VitrailDesktopEngineRef VitrailDesktopEngineCreate(const VitrailDesktopEngineProperties* properties);

// Takes over the engine; runs the app's entry. Null when the app cannot be loaded or started.
VITRAIL_EXPORT VitrailDesktopViewControllerRef VitrailDesktopViewControllerCreate(int width, int height,
                                                                                  VitrailDesktopEngineRef engine);
VITRAIL_EXPORT VitrailDesktopViewRef VitrailDesktopViewControllerGetView(VitrailDesktopViewControllerRef controller);
VITRAIL_EXPORT void VitrailDesktopViewControllerDestroy(VitrailDesktopViewControllerRef controller);

// The view's native window; on Linux the QWidget that shows the app.
VITRAIL_EXPORT void* VitrailDesktopViewGetHWND(VitrailDesktopViewRef view);

// Runs the event loop until the app or the window ends it; returns the exit code.
VITRAIL_EXPORT int VitrailDesktopRunEventLoop(void);

#ifdef __cplusplus
}
#endif
