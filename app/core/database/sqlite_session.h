// SqliteSession: the one SQLite connection of a database, used only on the
// database's worker thread. It opens the file (creating the schema in a new file),
// keeps prepared statements for reuse, and runs statements with bound values.
// An error while opening stays: every later statement fails with it.
#pragma once

#include "core/database/changed_rows.h"
#include "core/database/query_row.h"
#include "core/database/sql_value.h"
#include "core/database/sqlite/sqlite_api.h"

#include <QString>
#include <QStringList>

#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace morvado {

// What one statement gave back. Move-only, so results are never copied on their way.
struct StatementResult {
  StatementResult() = default;
  StatementResult(StatementResult&&) = default;
  StatementResult& operator=(StatementResult&&) = default;
  StatementResult(const StatementResult&) = delete;
  StatementResult& operator=(const StatementResult&) = delete;

  std::vector<QueryRow> rows;
  // What a typed select built from its rows on the worker; moved out whole on the UI thread.
  std::any mapped;
  std::int64_t lastInsertId = 0;
  int changes = 0;
  // The rows the job's statements inserted, updated or deleted.
  ChangedRows changedRows;
};

// Takes a result's rows one at a time, on the worker: the column names once,
// before the first row (also when there is none), then each row's values in
// column order. `row` may move the values out; the vector is reused.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void begin(const std::vector<QString>& columnNames) = 0;
  virtual void row(std::vector<SqlValue>& values) = 0;
};

struct SqlStatement {
  QString sql;
  std::vector<SqlValue> arguments;
};

class SqliteSession;
class DatabaseFileClaim;

// Brings a file stored at an older version (1 and up) to the target version.
using SchemaUpgrade = std::function<void(SqliteSession& session, int storedVersion, int targetVersion)>;

// How a file is opened: where SQLite comes from, the schema a new file gets and
// the upgrade an older file goes through.
struct OpenPlan {
  QString file;
  QStringList sqliteLibraries;
  int schemaVersion = 0;
  std::vector<QString> createStatements;
  SchemaUpgrade upgrade;
  // Run at every open after the version check ("CREATE INDEX IF NOT EXISTS ...").
  std::vector<QString> lookupIndexStatements;
  // Tried at every open after those ("CREATE UNIQUE INDEX IF NOT EXISTS ..."): values that are there twice
  // already leave the index out and are named in the log, and the file opens all the same.
  std::vector<QString> uniqueIndexStatements;
  // Called on the worker with the text of every statement SQLite starts.
  std::function<void(const QString&)> statementTrace;
  // Opens an existing file of exactly schemaVersion for reading only: no schema is created or upgraded, and every
  // write fails.
  bool readOnly = false;
  // The register's own file: claimed for this process before it opens, and refused while another process holds
  // it (database_file_claim.h).
  bool claimFile = false;
  // How long the claim waits for another process to let go of the file; the register waits not at all.
  std::chrono::milliseconds claimPatience{};
};

class SqliteSession {
 public:
  SqliteSession() = default;
  ~SqliteSession();
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  // Creates the folder, loads SQLite, opens the file and brings a new or older
  // file to the schema. A failure is kept and thrown again by every later call.
  void open(const OpenPlan& plan);
  void close();

  // One statement, or several separated by ";" (values are handed out in order).
  StatementResult run(const QString& sql, const std::vector<SqlValue>& arguments = {});
  // One statement whose rows go to `sink` instead of the result.
  void select(const QString& sql, const std::vector<SqlValue>& arguments, RowSink& sink);
  // Statements run together inside BEGIN/COMMIT, or inside a savepoint when
  // `savepoint` is given; all are undone when one fails.
  void runAll(const std::vector<SqlStatement>& statements, const QString& savepoint = {});
  // SAVEPOINT and RELEASE under a name that is new each time.
  void beginSavepoint(const QString& name);
  void releaseSavepoint(const QString& name);
  // COMMIT; when it fails the transaction is rolled back before the error is thrown.
  void commit();
  // Undo without throwing when there is nothing left to undo.
  void rollback(const QString& savepoint = {});
  // From any thread: the statement running now fails with SQLITE_INTERRUPT; nothing when the session is not open.
  void interrupt();
  // The rows changed since the last take.
  ChangedRows takeChangedRows();

 private:
  void ensureUsable() const;
  StatementResult runPrepared(sqlite3_stmt* statement, const QString& sql, const SqlValue* arguments,
                              std::size_t argumentCount, bool keep, RowSink* sink);
  sqlite3_stmt* prepareOne(const QString& sql);
  // Prepared, run and finalised: for statements that never come again.
  void runOnce(const QString& sql);
  // One statement of OpenPlan::uniqueIndexStatements: made, or left out with a warning naming what is there twice.
  void makeUniqueIndex(const QString& statement);
  SqlValue columnValue(sqlite3_stmt* statement, int column) const;
  [[noreturn]] void throwError(int code, const QString& sql) const;
  void finalizeAll();
  static int traceCallback(unsigned int type, void* context, void* statement, void* sqlText);
  static void updateCallback(void* context, int operation, const char* database, const char* table,
                             sqlite3_int64 rowId);

  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
  std::shared_ptr<DatabaseFileClaim> claim_;
  // Held while the handle opens or closes and while another thread interrupts it.
  std::mutex handleMutex_;
  std::exception_ptr openError_;
  bool closed_ = false;
  std::function<void(const QString&)> trace_;
  std::unordered_map<QString, sqlite3_stmt*> statements_;
  ChangedRows changedRows_;
  // Rows the hook named during the statement running now.
  unsigned rowsNamed_ = 0;
  // The name of the table the hook named last, converted once for its run of rows.
  QByteArray lastTable_;
  QString lastTableName_;
};

}  // namespace morvado
