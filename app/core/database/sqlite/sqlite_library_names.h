// The SQLite libraries the database loads, in the order they are tried: on
// Windows the "sqlite3.dll" shipped beside the program, then the system's
// "winsqlite3.dll". The one list: the database's loader tries it, and the
// sqlite_library plugin hands it out on its channel. Plain C++, no Qt, so that
// the plugin compiles it too.
#pragma once

namespace morvado {

#if defined(_WIN32)
inline constexpr const char* kSqliteLibraryNames[] = {"sqlite3.dll", "winsqlite3.dll"};
#elif defined(__APPLE__)
inline constexpr const char* kSqliteLibraryNames[] = {"libsqlite3.dylib"};
#else
inline constexpr const char* kSqliteLibraryNames[] = {"libsqlite3.so.0", "libsqlite3.so"};
#endif

}  // namespace morvado
