// The Windows calls of the host. On Windows they are the system's; elsewhere
// host/platform offers the same calls on Qt.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#else
#include "platform/win32_platform.h"
#endif
