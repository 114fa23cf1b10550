/*
 * Joins the data folder with three fixed names, so that "data" gives "data\app.so" on Windows,
 * without checking the disk.
 */
#include "vitrail_project.h"

namespace {

#if defined(_WIN32)
constexpr const wchar_t* kSeparator = L"\\";
#else
constexpr const wchar_t* kSeparator = L"/";
#endif

}  // namespace

VitrailProject::VitrailProject(const std::wstring& folder)
    : assetsPath_(folder + kSeparator + L"vitrail_assets"),
      icuDataPath_(folder + kSeparator + L"icudtl.dat"),
      appLibraryPath_(folder + kSeparator + L"app.so") {}
