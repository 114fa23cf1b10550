// Tells the app which SQLite libraries to try, in order: the one that ships
// beside the program, then the system's.
#include "sqlite_library/sqlite_library_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <string>

namespace {

vitrail::EncodableList libraryNames() {
#if defined(_WIN32)
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder(program, length);
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"sqlite3.dll";
  const int size = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string beside(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, beside.data(), size, nullptr, nullptr);
  return {beside, "winsqlite3.dll"};
#else
  return {"libsqlite3.so.0", "libsqlite3.so"};
#endif
}

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "libraryNames") {
    result->success(libraryNames());
  } else {
    result->notImplemented();
  }
}

}  // namespace

void SqliteLibraryPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/sqlite_library", &answer);
}
