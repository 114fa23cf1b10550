/*
 * Finds a usable SQLite library at run time and fills a table with its functions. loadSqliteApi
 * first looks in a process-wide cache, then tries the names in order and keeps the first library
 * in which every listed symbol resolves. One mutex guards the cache and the list of kept
 * libraries. A candidate that fails only adds to the failure text, which is thrown when no name is
 * left.
 */
#include "core/database/sqlite/sqlite_api.h"

#include "core/database/sqlite/sqlite_library_names.h"

#include <QLibrary>

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morvado {

namespace {

// Loaded libraries stay for the process: tables handed out point into them.
std::mutex loadedMutex;
// Keyed by the whole list, order included. Only successes are stored, so a list that failed is
// tried afresh on the next call.
std::map<QStringList, std::shared_ptr<const SqliteApi>> loadedByNames;
std::vector<std::unique_ptr<QLibrary>> loadedLibraries;  // destroying a QLibrary does not unload it

// F is deduced from the slot, so the symbol is cast to the type declared for it in SqliteApi;
// nothing checks that name and slot belong together.
template <class F>
bool resolveInto(QLibrary& library, const char* symbol, F& slot) {
  slot = reinterpret_cast<F>(library.resolve(symbol));
  return slot != nullptr;
}

}  // namespace

QStringList defaultSqliteLibraryNames() {
  QStringList names;
  for (const char* name : kSqliteLibraryNames) names << QString::fromLatin1(name);
  return names;
}

std::shared_ptr<const SqliteApi> loadSqliteApi(const QStringList& libraryNames) {
  // Held through the loading too, so a second thread asking for the same list waits and then finds
  // the finished table.
  std::lock_guard lock(loadedMutex);
  if (auto found = loadedByNames.find(libraryNames); found != loadedByNames.end()) return found->second;

  QStringList failures;
  for (const QString& name : libraryNames) {
    auto library = std::make_unique<QLibrary>(name);
    if (!library->load()) {
      failures << QStringLiteral("%1 (%2)").arg(name, library->errorString());
      continue;
    }
    // A new table for each candidate, so no pointer from a rejected library is carried into the
    // next.
    auto api = std::make_shared<SqliteApi>();
    api->libraryName_ = name;
    // The chain stops at the first missing symbol. A function added to SqliteApi must be resolved
    // here as well, or its slot stays null in a table that counts as complete.
    const bool complete =
        resolveInto(*library, "sqlite3_open_v2", api->openV2_) &&
        resolveInto(*library, "sqlite3_close_v2", api->closeV2_) &&
        resolveInto(*library, "sqlite3_errmsg", api->errmsg_) &&
        resolveInto(*library, "sqlite3_extended_errcode", api->extendedErrcode_) &&
        resolveInto(*library, "sqlite3_errstr", api->errstr_) &&
        resolveInto(*library, "sqlite3_prepare_v3", api->prepareV3_) &&
        resolveInto(*library, "sqlite3_finalize", api->finalize_) &&
        resolveInto(*library, "sqlite3_reset", api->reset_) &&
        resolveInto(*library, "sqlite3_clear_bindings", api->clearBindings_) &&
        resolveInto(*library, "sqlite3_step", api->step_) &&
        resolveInto(*library, "sqlite3_bind_parameter_count", api->bindParameterCount_) &&
        resolveInto(*library, "sqlite3_bind_null", api->bindNull_) &&
        resolveInto(*library, "sqlite3_bind_int64", api->bindInt64_) &&
        resolveInto(*library, "sqlite3_bind_double", api->bindDouble_) &&
        resolveInto(*library, "sqlite3_bind_text", api->bindText_) &&
        resolveInto(*library, "sqlite3_bind_text16", api->bindText16_) &&
        resolveInto(*library, "sqlite3_bind_blob", api->bindBlob_) &&
        resolveInto(*library, "sqlite3_column_count", api->columnCount_) &&
        resolveInto(*library, "sqlite3_column_name", api->columnName_) &&
        resolveInto(*library, "sqlite3_column_type", api->columnType_) &&
        resolveInto(*library, "sqlite3_column_int64", api->columnInt64_) &&
        resolveInto(*library, "sqlite3_column_double", api->columnDouble_) &&
        resolveInto(*library, "sqlite3_column_text", api->columnText_) &&
        resolveInto(*library, "sqlite3_column_blob", api->columnBlob_) &&
        resolveInto(*library, "sqlite3_column_bytes", api->columnBytes_) &&
        resolveInto(*library, "sqlite3_changes", api->changes_) &&
        resolveInto(*library, "sqlite3_total_changes", api->totalChanges_) &&
        resolveInto(*library, "sqlite3_update_hook", api->updateHook_) &&
        resolveInto(*library, "sqlite3_last_insert_rowid", api->lastInsertRowid_) &&
        resolveInto(*library, "sqlite3_trace_v2", api->traceV2_) &&
        resolveInto(*library, "sqlite3_interrupt", api->interrupt_);
    if (!complete) {
      failures << QStringLiteral("%1 (a function is missing)").arg(name);
      library->unload();
      continue;
    }
    loadedLibraries.push_back(std::move(library));
    loadedByNames.emplace(libraryNames, api);
    return api;
  }
  // An empty list lands here too, with no name after "Tried:".
  throw std::runtime_error(
      QStringLiteral("SQLite could not be loaded. Tried: %1").arg(failures.join(QStringLiteral("; "))).toStdString());
}

}  // namespace morvado
