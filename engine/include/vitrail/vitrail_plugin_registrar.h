// The engine's C interface for native plugins: a registrar per plugin and the
// messenger that carries the named channels between plugins and the app.
// Messages are byte buffers in the engine's binary codec; the engine copies
// them, so neither side keeps a reference into the other.
#pragma once

#include "vitrail/vitrail_export.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VitrailDesktopPluginRegistrar* VitrailDesktopPluginRegistrarRef;
typedef struct VitrailDesktopMessenger* VitrailDesktopMessengerRef;
typedef struct VitrailDesktopView* VitrailDesktopViewRef;
typedef struct VitrailDesktopMessageResponseHandle VitrailDesktopMessageResponseHandle;

typedef struct {
  size_t struct_size;
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  // Answer exactly once with VitrailDesktopMessengerSendResponse.
  const VitrailDesktopMessageResponseHandle* response_handle;
} VitrailDesktopMessage;

typedef void (*VitrailDesktopMessageCallback)(VitrailDesktopMessengerRef messenger,
                                              const VitrailDesktopMessage* message, void* user_data);
typedef void (*VitrailDesktopOnPluginRegistrarDestroyed)(VitrailDesktopPluginRegistrarRef registrar);

VITRAIL_EXPORT VitrailDesktopMessengerRef VitrailDesktopPluginRegistrarGetMessenger(
    VitrailDesktopPluginRegistrarRef registrar);
VITRAIL_EXPORT VitrailDesktopViewRef VitrailDesktopPluginRegistrarGetView(VitrailDesktopPluginRegistrarRef registrar);
// Called when the engine shuts down, so the plugin can let go of what it holds.
VITRAIL_EXPORT void VitrailDesktopPluginRegistrarSetDestructionHandler(
    VitrailDesktopPluginRegistrarRef registrar, VitrailDesktopOnPluginRegistrarDestroyed callback);

// A plugin's look at each message of the top-level window before the host handles it: true when the
// plugin handled the message, with the result in `result`; the host then does nothing more with it.
typedef bool (*VitrailDesktopWindowProcDelegate)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                                 void* user_data, LRESULT* result);
// Delegates are asked in the order they were registered, until one handles the message.
VITRAIL_EXPORT void VitrailDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    VitrailDesktopPluginRegistrarRef registrar, VitrailDesktopWindowProcDelegate delegate, void* user_data);
VITRAIL_EXPORT void VitrailDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    VitrailDesktopPluginRegistrarRef registrar, VitrailDesktopWindowProcDelegate delegate);

// Messages the app sends on `channel` go to `callback` on the UI thread; a null callback stops them.
VITRAIL_EXPORT void VitrailDesktopMessengerSetCallback(VitrailDesktopMessengerRef messenger, const char* channel,
                                                       VitrailDesktopMessageCallback callback, void* user_data);
// The answer to one message; callable from any thread. False when the engine is gone.
VITRAIL_EXPORT bool VitrailDesktopMessengerSendResponse(VitrailDesktopMessengerRef messenger,
                                                        const VitrailDesktopMessageResponseHandle* handle,
                                                        const uint8_t* data, size_t data_size);
// A message to the app's handler of `channel`, without an answer; callable from any thread.
VITRAIL_EXPORT bool VitrailDesktopMessengerSend(VitrailDesktopMessengerRef messenger, const char* channel,
                                                const uint8_t* data, size_t data_size);

#ifdef __cplusplus
}
#endif
