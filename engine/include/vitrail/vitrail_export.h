// Export markers and the native handle types of the engine's C interface.
// On Linux a window handle is the QWidget that stands for the window and a
// monitor handle is the QScreen; on Windows both are the system's handles.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#if defined(VITRAIL_BUILDING_ENGINE)
#define VITRAIL_EXPORT __declspec(dllexport)
#else
#define VITRAIL_EXPORT __declspec(dllimport)
#endif
#else
typedef struct HWND__* HWND;
typedef struct HMONITOR__* HMONITOR;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
#define VITRAIL_EXPORT __attribute__((visibility("default")))
#endif
