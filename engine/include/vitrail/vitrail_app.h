// What the engine hands the app library's entry point. The app exports
// `vitrail_main` with C linkage; the engine calls it once on the UI thread.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t struct_size;
  int argc;                 // entry-point arguments, UTF-8, without the program name
  const char* const* argv;
  void* context;            // the engine's; pass it back unchanged
  // Shows `widget` (a QWidget*) as the content of the engine's view; the view takes ownership.
  void (*set_root_widget)(void* context, void* widget);
} VitrailAppHost;

typedef void (*VitrailAppEntry)(const VitrailAppHost* host);

#define VITRAIL_DEFAULT_ENTRY_POINT "vitrail_main"

#ifdef __cplusplus
}
#endif
