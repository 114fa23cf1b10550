// How a plugin's registration function is exported: from its own library, or
// (for the plugins linked into the program) from the program itself.
#pragma once

#if defined(_WIN32)
#if defined(VITRAIL_PLUGIN_BUILDING)
#define VITRAIL_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VITRAIL_PLUGIN_EXPORT __declspec(dllimport)
#endif
#define VITRAIL_LINKED_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VITRAIL_PLUGIN_EXPORT __attribute__((visibility("default")))
#define VITRAIL_LINKED_PLUGIN_EXPORT
#endif
