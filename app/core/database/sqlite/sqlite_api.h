// SqliteApi: the SQLite C functions the database uses, resolved from a library
// loaded at run time. The library is looked for under a list of names, in order
// (on Windows the one placed beside the program, then the system's; on Linux the
// system library), so the app never links SQLite itself.
//
//   std::shared_ptr<const SqliteApi> api = loadSqliteApi(defaultSqliteLibraryNames());
//   api->openV2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
//
// Every call passes the call observer first when one is set: tests use it to
// prove that no SQLite function runs on the UI thread.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace morvado {

class SqliteApi {
 public:
  using CallObserver = void (*)();

  // Process-wide; nullptr switches it off.
  static void setCallObserver(CallObserver observer) { observer_.store(observer); }

  // The library name the table was resolved from.
  const QString& libraryName() const { return libraryName_; }

  int openV2(const char* file, sqlite3** db, int flags, const char* vfs) const {
    return observed(openV2_)(file, db, flags, vfs);
  }
  int closeV2(sqlite3* db) const { return observed(closeV2_)(db); }
  const char* errmsg(sqlite3* db) const { return observed(errmsg_)(db); }
  int extendedErrcode(sqlite3* db) const { return observed(extendedErrcode_)(db); }
  const char* errstr(int code) const { return observed(errstr_)(code); }
  int prepareV3(sqlite3* db, const char* sql, int bytes, unsigned int flags, sqlite3_stmt** statement,
                const char** tail) const {
    return observed(prepareV3_)(db, sql, bytes, flags, statement, tail);
  }
  int finalize(sqlite3_stmt* statement) const { return observed(finalize_)(statement); }
  int reset(sqlite3_stmt* statement) const { return observed(reset_)(statement); }
  int clearBindings(sqlite3_stmt* statement) const { return observed(clearBindings_)(statement); }
  int step(sqlite3_stmt* statement) const { return observed(step_)(statement); }
  int bindParameterCount(sqlite3_stmt* statement) const { return observed(bindParameterCount_)(statement); }
  int bindNull(sqlite3_stmt* statement, int index) const { return observed(bindNull_)(statement, index); }
  int bindInt64(sqlite3_stmt* statement, int index, sqlite3_int64 value) const {
    return observed(bindInt64_)(statement, index, value);
  }
  int bindDouble(sqlite3_stmt* statement, int index, double value) const {
    return observed(bindDouble_)(statement, index, value);
  }
  int bindText(sqlite3_stmt* statement, int index, const char* text, int bytes, void (*destructor)(void*)) const {
    return observed(bindText_)(statement, index, text, bytes, destructor);
  }
  int bindText16(sqlite3_stmt* statement, int index, const void* text, int bytes, void (*destructor)(void*)) const {
    return observed(bindText16_)(statement, index, text, bytes, destructor);
  }
  int bindBlob(sqlite3_stmt* statement, int index, const void* bytes, int size, void (*destructor)(void*)) const {
    return observed(bindBlob_)(statement, index, bytes, size, destructor);
  }
  int columnCount(sqlite3_stmt* statement) const { return observed(columnCount_)(statement); }
  const char* columnName(sqlite3_stmt* statement, int column) const {
    return observed(columnName_)(statement, column);
  }
  int columnType(sqlite3_stmt* statement, int column) const { return observed(columnType_)(statement, column); }
  sqlite3_int64 columnInt64(sqlite3_stmt* statement, int column) const {
    return observed(columnInt64_)(statement, column);
  }
  double columnDouble(sqlite3_stmt* statement, int column) const {
    return observed(columnDouble_)(statement, column);
  }
  const unsigned char* columnText(sqlite3_stmt* statement, int column) const {
    return observed(columnText_)(statement, column);
  }
  const void* columnBlob(sqlite3_stmt* statement, int column) const {
    return observed(columnBlob_)(statement, column);
  }
  int columnBytes(sqlite3_stmt* statement, int column) const { return observed(columnBytes_)(statement, column); }
  int changes(sqlite3* db) const { return observed(changes_)(db); }
  int totalChanges(sqlite3* db) const { return observed(totalChanges_)(db); }
  void* updateHook(sqlite3* db, void (*callback)(void*, int, const char*, const char*, sqlite3_int64),
                   void* context) const {
    return observed(updateHook_)(db, callback, context);
  }
  sqlite3_int64 lastInsertRowid(sqlite3* db) const { return observed(lastInsertRowid_)(db); }
  int traceV2(sqlite3* db, unsigned int mask, int (*callback)(unsigned int, void*, void*, void*),
              void* context) const {
    return observed(traceV2_)(db, mask, callback, context);
  }
  // From any thread, while the connection is open: stops its running statement. Never waits, so it is not observed.
  void interrupt(sqlite3* db) const { interrupt_(db); }

 private:
  friend std::shared_ptr<const SqliteApi> loadSqliteApi(const QStringList& libraryNames);

  template <class F>
  static F observed(F function) {
    if (CallObserver observer = observer_.load(std::memory_order_relaxed)) observer();
    return function;
  }

  static inline std::atomic<CallObserver> observer_{nullptr};

  QString libraryName_;
  decltype(&sqlite3_open_v2) openV2_ = nullptr;
  decltype(&sqlite3_close_v2) closeV2_ = nullptr;
  decltype(&sqlite3_errmsg) errmsg_ = nullptr;
  decltype(&sqlite3_extended_errcode) extendedErrcode_ = nullptr;
  decltype(&sqlite3_errstr) errstr_ = nullptr;
  decltype(&sqlite3_prepare_v3) prepareV3_ = nullptr;
  decltype(&sqlite3_finalize) finalize_ = nullptr;
  decltype(&sqlite3_reset) reset_ = nullptr;
  decltype(&sqlite3_clear_bindings) clearBindings_ = nullptr;
  decltype(&sqlite3_step) step_ = nullptr;
  decltype(&sqlite3_bind_parameter_count) bindParameterCount_ = nullptr;
  decltype(&sqlite3_bind_null) bindNull_ = nullptr;
  decltype(&sqlite3_bind_int64) bindInt64_ = nullptr;
  decltype(&sqlite3_bind_double) bindDouble_ = nullptr;
  decltype(&sqlite3_bind_text) bindText_ = nullptr;
  decltype(&sqlite3_bind_text16) bindText16_ = nullptr;
  decltype(&sqlite3_bind_blob) bindBlob_ = nullptr;
  decltype(&sqlite3_column_count) columnCount_ = nullptr;
  decltype(&sqlite3_column_name) columnName_ = nullptr;
  decltype(&sqlite3_column_type) columnType_ = nullptr;
  decltype(&sqlite3_column_int64) columnInt64_ = nullptr;
  decltype(&sqlite3_column_double) columnDouble_ = nullptr;
  decltype(&sqlite3_column_text) columnText_ = nullptr;
  decltype(&sqlite3_column_blob) columnBlob_ = nullptr;
  decltype(&sqlite3_column_bytes) columnBytes_ = nullptr;
  decltype(&sqlite3_changes) changes_ = nullptr;
  decltype(&sqlite3_total_changes) totalChanges_ = nullptr;
  decltype(&sqlite3_update_hook) updateHook_ = nullptr;
  decltype(&sqlite3_last_insert_rowid) lastInsertRowid_ = nullptr;
  decltype(&sqlite3_trace_v2) traceV2_ = nullptr;
  decltype(&sqlite3_interrupt) interrupt_ = nullptr;
};

// The names tried on this platform, in order (kSqliteLibraryNames).
QStringList defaultSqliteLibraryNames();

// Loads the first of `libraryNames` that opens and offers every function above.
// A library stays loaded for the rest of the process; loading the same list again
// gives the same table. Throws std::runtime_error naming the libraries tried.
std::shared_ptr<const SqliteApi> loadSqliteApi(const QStringList& libraryNames);

}  // namespace morvado
