// Stands in for the installer in the Wine test: writes the arguments it was
// started with, one a line, to "fake_installer_arguments.txt" beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"fake_installer_arguments.txt";
  FILE* out = _wfopen(path.c_str(), L"w");
  if (out == nullptr) return 1;
  for (int index = 1; index < argc; ++index) std::fwprintf(out, L"%ls\n", argv[index]);
  std::fclose(out);
  return 0;
}
