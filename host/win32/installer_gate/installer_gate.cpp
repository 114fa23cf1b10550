// The update's Windows calls as the register makes them, for the Wine test
// (scripts/windows-installer-gate):
//   installer_gate verify <file> <publisher>   prints "trusted" (exit 0) or "refused: <why>" (exit 2)
//   installer_gate start <file> [arguments]    starts it detached (exit 0) or prints why not (exit 1)
#include "core/services/update/win32/installer_win32.h"

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 2 ? argv[1] : L"";
  if (command == L"verify" && argc == 4) {
    const std::wstring problem = morvado::win32::installerSignatureProblem(argv[2], argv[3]);
    if (problem.empty()) {
      std::wprintf(L"trusted\n");
      return 0;
    }
    std::wprintf(L"refused: %ls\n", problem.c_str());
    return 2;
  }
  if (command == L"start") {
    const std::vector<std::wstring> arguments(argv + 3, argv + argc);
    const std::wstring problem = morvado::win32::startDetachedProcess(argv[2], arguments);
    if (problem.empty()) return 0;
    std::wprintf(L"%ls\n", problem.c_str());
    return 1;
  }
  std::fwprintf(stderr, L"usage: installer_gate verify <file> <publisher> | start <file> [arguments]\n");
  return 64;
}
