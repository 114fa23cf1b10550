// What the engine hands the app library's entry point. The app exports
// `vitrail_main` with C linkage; the engine calls it once on the UI thread.
// The struct is valid during that call only: copy what you keep.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// An answer from the plugin on a channel; `data` is null when no plugin listens there.
typedef void (*VitrailAppReplyCallback)(const uint8_t* data, size_t size, void* user_data);
// A message that a plugin sent to the app on a channel.
typedef void (*VitrailAppMessageHandler)(const uint8_t* data, size_t size, void* user_data);

typedef struct {
  uint32_t struct_size;     // newer fields are present when the size covers them
  int argc;                 // entry-point arguments, UTF-8, without the program name
  const char* const* argv;
  void* context;            // the engine's; pass it back unchanged
  // Shows `widget` (a QWidget*) as the content of the engine's view; the view takes ownership.
  void (*set_root_widget)(void* context, void* widget);
  // Sends `message` on `channel`; `reply` runs once, later, on the UI thread.
  void (*send_message)(void* context, const char* channel, const uint8_t* message, size_t size,
                       VitrailAppReplyCallback reply, void* user_data);
  // Receives what plugins send on `channel`; a null handler stops it.
  void (*set_message_handler)(void* context, const char* channel, VitrailAppMessageHandler handler,
                              void* user_data);
} VitrailAppHost;

typedef void (*VitrailAppEntry)(const VitrailAppHost* host);

#define VITRAIL_DEFAULT_ENTRY_POINT "vitrail_main"

#ifdef __cplusplus
}
#endif
