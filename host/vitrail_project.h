// What the engine runs: the data folder's assets, ICU data and app library,
// and the arguments for the app's entry.
#pragma once

#include <string>
#include <vector>

class VitrailProject {
 public:
  // `folder` is relative to the program's folder or absolute.
  explicit VitrailProject(const std::wstring& folder);

  const std::wstring& assetsPath() const { return assetsPath_; }
  const std::wstring& icuDataPath() const { return icuDataPath_; }
  const std::wstring& appLibraryPath() const { return appLibraryPath_; }

  void set_entry_point_arguments(std::vector<std::string> arguments) { entryPointArguments_ = std::move(arguments); }
  const std::vector<std::string>& entry_point_arguments() const { return entryPointArguments_; }

 private:
  std::wstring assetsPath_;
  std::wstring icuDataPath_;
  std::wstring appLibraryPath_;
  std::vector<std::string> entryPointArguments_;
};
