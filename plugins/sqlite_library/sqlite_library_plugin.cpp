// Tells the app which SQLite libraries to try, in order: the database loader's
// own list (on Windows the one that ships beside the program, then the system's).
#include "sqlite_library/sqlite_library_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <string>

// The list lives with the loader; the plugin only hands it out.
#include "../../app/core/database/sqlite/sqlite_library_names.h"

namespace {

vitrail::EncodableList libraryNames() {
  vitrail::EncodableList names;
  for (const char* name : morvado::kSqliteLibraryNames) names.emplace_back(std::string(name));
  return names;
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
