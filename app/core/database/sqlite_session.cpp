/*
 * Runs a database's SQL through one SQLite handle and keeps count of the rows each statement
 * changes. `open` takes a file from claim to finished schema in a fixed order and stores a failure
 * instead of throwing it, so the next statement reports it. `run`, `select` and `runOnce` differ
 * in how they prepare and cache a statement, and all three end in `runPrepared`, which binds,
 * steps and resets it. While it steps, SQLite calls `updateCallback`, which fills `changedRows_`
 * until `takeChangedRows` empties it. Everything belongs to one thread except `interrupt`, which
 * shares `handleMutex_` with opening and closing.
 */
#include "core/database/sqlite_session.h"

#include "core/database/database_errors.h"
#include "core/database/database_file_claim.h"
#include "core/logging/app_log.h"
#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace morvado {

namespace {

// Enough for every statement the typed layer writes plus the app's custom queries.
constexpr std::size_t kStatementCacheSize = 256;

// How long a statement waits for another program's lock (a backup tool, say) before it fails.
constexpr int kBusyTimeoutMilliseconds = 5000;

// Keeps the rows as QueryRows, for custom selects and statements.
class QueryRowCollector : public RowSink {
 public:
  void begin(const std::vector<QString>& columnNames) override {
    // The names are stored once and shared, so a thousand rows hold a thousand pointers to one
    // `ResultColumns` rather than a thousand lists.
    columns_ = std::make_shared<const ResultColumns>(columnNames);
  }
  // Moving leaves `values` in an unspecified state; `runPrepared` clears the vector before it
  // fills it for the next row.
  void row(std::vector<SqlValue>& values) override { rows.emplace_back(columns_, std::move(values)); }

  std::vector<QueryRow> rows;

 private:
  std::shared_ptr<const ResultColumns> columns_;
};

// Tells whether anything follows the first statement in a text. A comment counts as something: for
// "SELECT 1; -- x" the tail is " -- x", so `run` goes on to its loop and `prepareOne` refuses the
// text.
bool onlyBlanks(const char* text) {
  while (*text == ' ' || *text == '\n' || *text == '\r' || *text == '\t') ++text;
  return *text == '\0';
}

}  // namespace

SqliteSession::~SqliteSession() { close(); }

// Returns normally even when it fails; the error then comes out of `ensureUsable`. The order
// matters: the claim comes before SQLite touches the file, the busy timeout before the first read
// that could meet a lock, and the version check before the first write.
void SqliteSession::open(const OpenPlan& plan) {
  try {
    trace_ = plan.statementTrace;
    const QString folder = QFileInfo(plan.file).absolutePath();
    if (!plan.readOnly && !QDir().mkpath(folder)) {
      throw std::runtime_error(QStringLiteral("The folder %1 could not be created.").arg(folder).toStdString());
    }
    if (plan.claimFile) claim_ = DatabaseFileClaim::claim(plan.file, plan.claimPatience);
    api_ = loadSqliteApi(plan.sqliteLibraries);
    // One worker thread runs every statement of a session, so SQLite need not
    // lock the connection on each call.
    const int access = plan.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int opened = SQLITE_OK;
    {
      // The lock makes `interrupt` on another thread see either no handle or one that has finished
      // opening.
      const std::lock_guard handle(handleMutex_);
      opened = api_->openV2(plan.file.toUtf8().constData(), &db_, access | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (opened != SQLITE_OK) {
      // SQLite usually hands back a handle even when opening fails, and the handle carries the
      // fuller message. It is null when SQLite could not allocate one, and then only the code is
      // left to describe. The catch below closes the handle.
      const QString message = QString::fromUtf8(db_ ? api_->errmsg(db_) : api_->errstr(opened));
      throw SqliteException(db_ ? api_->extendedErrcode(db_) : opened, message, QString());
    }
    // SQLite gives the -wal and -shm it makes the database file's mode; a file of an older register is tightened.
    if (!plan.readOnly) {
      for (const char* suffix : {"", "-wal", "-shm"}) restrictToOwner(plan.file + QLatin1String(suffix));
    }
    if (trace_) api_->traceV2(db_, SQLITE_TRACE_STMT, &SqliteSession::traceCallback, this);
    // SQLite keeps `this` as the hook's context, so the session must stay at its address while the
    // handle is open.
    api_->updateHook(db_, &SqliteSession::updateCallback, this);

    run(QStringLiteral("PRAGMA busy_timeout = %1;").arg(kBusyTimeoutMilliseconds));

    // A file SQLite has just created reads 0. With `schemaVersion` 7, a stored 0 runs the create
    // statements, 3 runs the upgrade, 7 goes straight to the indexes, and 8 is refused.
    const StatementResult version = run(QStringLiteral("PRAGMA user_version;"));
    const auto stored = static_cast<int>(version.rows.front().read<std::int64_t>(QStringLiteral("user_version")));
    // A file this build does not open is refused before anything writes to it.
    if (stored < 0 || stored > plan.schemaVersion) throw SchemaVersionException(stored, plan.schemaVersion);
    // A reader reads only what the writing connection created and upgraded; the write-ahead log is the file's.
    if (plan.readOnly) {
      if (stored == plan.schemaVersion) return;
      throw std::runtime_error(QStringLiteral("The database file is at schema version %1, not yet upgraded to %2; "
                                              "it is read once the register has opened it.")
                                   .arg(stored)
                                   .arg(plan.schemaVersion)
                                   .toStdString());
    }

    // Durability must not depend on the library's defaults: write-ahead log, and
    // every commit on disk when COMMIT returns.
    const StatementResult journal = run(QStringLiteral("PRAGMA journal_mode = WAL;"));
    const QString mode = journal.rows.front().read<QString>(QStringLiteral("journal_mode"));
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
      AppLog::w(QStringLiteral("The database stays in journal mode %1: this file system cannot keep a WAL").arg(mode));
    }
    run(QStringLiteral("PRAGMA synchronous = FULL;"));

    if (stored == 0) {
      // One transaction: a create step cut short leaves a file at version 0 that
      // the next start creates again, instead of tripping over half a schema.
      run(QStringLiteral("BEGIN IMMEDIATE"));
      try {
        for (const QString& statement : plan.createStatements) run(statement);
        run(QStringLiteral("PRAGMA user_version = %1;").arg(plan.schemaVersion));
      } catch (...) {
        rollback();
        throw;
      }
      commit();
    } else if (stored < plan.schemaVersion) {
      // The new version number is not written here; the upgrade function receives both versions
      // and runs its statements through this same session.
      plan.upgrade(*this, stored, plan.schemaVersion);
    }
    // Files of this version written before an index was added gain it here.
    for (const QString& statement : plan.lookupIndexStatements) run(statement);
    for (const QString& statement : plan.uniqueIndexStatements) makeUniqueIndex(statement);
    takeChangedRows();  // the schema's own rows are no app's change
  } catch (...) {
    // Stored before the cleanup and not rethrown. Statements are finalised before the handle
    // closes, and `db_` goes back to null so that a later `interrupt` or `close` finds nothing to
    // act on. `closed_` stays false, so `close` still runs its course and lets go of the claim.
    openError_ = std::current_exception();
    finalizeAll();
    const std::lock_guard handle(handleMutex_);
    if (db_) api_->closeV2(db_);
    db_ = nullptr;
  }
}

void SqliteSession::makeUniqueIndex(const QString& statement) {
  try {
    run(statement);
  } catch (const SqliteException& error) {
    // The low byte of an extended code is its primary code: 2067, a unique violation, & 0xff gives
    // 19, SQLITE_CONSTRAINT. Every other error goes on to `open` and fails it.
    if ((error.extendedCode() & 0xff) != SQLITE_CONSTRAINT) throw;
    // "CREATE UNIQUE INDEX IF NOT EXISTS <name> ON <table> (<column>) WHERE ...": the values found twice.
    static const QRegularExpression target(QStringLiteral(" ON (\\w+) \\((\\w+)\\)"));
    // For "... ON parts (number) WHERE ..." the captures are "parts" and "number". An index over
    // several columns does not match, and the warning then goes out without a list of values.
    const QRegularExpressionMatch found = target.match(statement);
    QStringList twice;
    if (found.hasMatch()) {
      // Nulls are left out because a unique index lets them repeat. At most five values reach the
      // log, each in the form "17 (2 times)".
      const StatementResult repeated = run(QStringLiteral("SELECT %2 AS value, COUNT(*) AS times FROM %1 WHERE %2 IS NOT "
                                                          "NULL GROUP BY %2 HAVING COUNT(*) > 1 ORDER BY %2 LIMIT 5")
                                               .arg(found.captured(1), found.captured(2)));
      for (const QueryRow& row : repeated.rows) {
        twice << QStringLiteral("%1 (%2 times)")
                     .arg(row.read<QString>(QStringLiteral("value")))
                     .arg(row.read<std::int64_t>(QStringLiteral("times")));
      }
    }
    AppLog::w(QStringLiteral("The database holds numbers used more than once, so it opens without the check that "
                             "keeps them unique (") +
              error.message() + QStringLiteral("): ") + twice.join(QStringLiteral(", ")) +
              QStringLiteral(". They stay as they are; new numbers are drawn above them."));
  }
}

// May be called more than once, and the destructor calls it again; `closed_` turns the later calls
// into nothing. The claim is released last, so no other process can take the file while this
// handle is still open on it.
void SqliteSession::close() {
  if (closed_) return;
  closed_ = true;
  finalizeAll();
  const std::lock_guard handle(handleMutex_);
  if (db_) api_->closeV2(db_);
  db_ = nullptr;
  claim_.reset();
}

void SqliteSession::interrupt() {
  const std::lock_guard handle(handleMutex_);
  if (db_) api_->interrupt(db_);
}

ChangedRows SqliteSession::takeChangedRows() { return std::exchange(changedRows_, ChangedRows()); }

void SqliteSession::ensureUsable() const {
  // The opening error comes first, so a session that failed to open reports that cause even after
  // it has been closed.
  if (openError_) std::rethrow_exception(openError_);
  if (closed_ || db_ == nullptr) throw DatabaseClosedException();
}

// A text seen before is found in `statements_` by its exact spelling and skips preparing. Only
// texts holding a single statement are cached; a text with several is prepared anew on each call.
StatementResult SqliteSession::run(const QString& sql, const std::vector<SqlValue>& arguments) {
  ensureUsable();
  if (auto found = statements_.find(sql); found != statements_.end()) {
    return runPrepared(found->second, sql, arguments.data(), arguments.size(), true, nullptr);
  }
  const QByteArray utf8 = sql.toUtf8();
  const char* head = utf8.constData();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  int prepared = api_->prepareV3(db_, head, static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                 &tail);
  if (prepared != SQLITE_OK) throwError(prepared, sql);
  if (onlyBlanks(tail)) {
    // SQLite gives no statement for a text holding nothing but blanks or a comment; such a text
    // succeeds with an empty result.
    if (statement == nullptr) return {};
    // The cache is emptied as a whole, before the new statement goes in: with 256 entries held,
    // the next new text finalises all of them and becomes the only entry.
    if (statements_.size() >= kStatementCacheSize) finalizeAll();
    statements_.emplace(sql, statement);
    return runPrepared(statement, sql, arguments.data(), arguments.size(), true, nullptr);
  }

  // Several statements: each runs once, taking as many values as it has placeholders.
  StatementResult result;
  // `used` counts the values already handed out. For "UPDATE a SET x = ?; DELETE FROM b WHERE y =
  // ?" with two values, the first statement takes value 0, the second value 1, and `used` ends at
  // 2.
  std::size_t used = 0;
  for (;;) {
    if (statement != nullptr) {
      const auto wanted = static_cast<std::size_t>(api_->bindParameterCount(statement));
      if (used + wanted > arguments.size()) {
        api_->finalize(statement);
        throw std::invalid_argument("The statements have more placeholders than values were given.");
      }
      StatementResult part = runPrepared(statement, sql, arguments.data() + used, wanted, false, nullptr);
      used += wanted;
      // The result keeps the rows of the last statement that returned some, while the change count
      // and row id come from the last statement run.
      if (!part.rows.empty()) result.rows = std::move(part.rows);
      result.changes = part.changes;
      result.lastInsertId = part.lastInsertId;
    }
    if (onlyBlanks(tail)) break;
    head = tail;
    // The length -1 makes SQLite read up to the terminating zero, which QByteArray keeps after its
    // data. Each statement is prepared only after the one before it has run, so it can use a table
    // that one created.
    prepared = api_->prepareV3(db_, head, -1, 0, &statement, &tail);
    if (prepared != SQLITE_OK) throwError(prepared, sql);
  }
  // The total is known only once the last statement has run, so the earlier ones have already
  // taken effect when this throws.
  if (used != arguments.size()) throw std::invalid_argument("More values were given than the statements have placeholders.");
  return result;
}

void SqliteSession::select(const QString& sql, const std::vector<SqlValue>& arguments, RowSink& sink) {
  ensureUsable();
  runPrepared(prepareOne(sql), sql, arguments.data(), arguments.size(), true, &sink);
}

sqlite3_stmt* SqliteSession::prepareOne(const QString& sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int prepared = api_->prepareV3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                       SQLITE_PREPARE_PERSISTENT, &statement, &tail);
  if (prepared != SQLITE_OK) throwError(prepared, sql);
  // Finalising a null statement is a harmless no-op, so one branch serves both an empty text and a
  // text with more than one statement.
  if (statement == nullptr || !onlyBlanks(tail)) {
    api_->finalize(statement);
    throw std::invalid_argument(QStringLiteral("A select is one statement: %1").arg(sql).toStdString());
  }
  if (statements_.size() >= kStatementCacheSize) finalizeAll();
  statements_.emplace(sql, statement);
  return statement;
}

// `keep` is false, so `runPrepared` finalises the statement whether it succeeds or throws. No
// values are passed, so a text with a placeholder is refused there.
void SqliteSession::runOnce(const QString& sql) {
  ensureUsable();
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const int prepared =
      api_->prepareV3(db_, utf8.constData(), static_cast<int>(utf8.size()), 0, &statement, nullptr);
  if (prepared != SQLITE_OK) throwError(prepared, sql);
  runPrepared(statement, sql, nullptr, 0, false, nullptr);
}

// Savepoint names are never reused, so caching their statements would only
// crowd the cache and flush the statements that do come again.
void SqliteSession::beginSavepoint(const QString& name) { runOnce(QStringLiteral("SAVEPOINT ") + name); }

void SqliteSession::releaseSavepoint(const QString& name) { runOnce(QStringLiteral("RELEASE ") + name); }

StatementResult SqliteSession::runPrepared(sqlite3_stmt* statement, const QString& sql, const SqlValue* arguments,
                                           std::size_t argumentCount, bool keep, RowSink* sink) {
  // Every way out goes through this. Resetting ends the statement's hold on the database, and a
  // cached statement left unreset could stand in the way of a later COMMIT. Clearing the bindings
  // drops the pointers into `texts` and the arguments before those go away.
  auto finish = [&] {
    api_->reset(statement);
    api_->clearBindings(statement);
    if (!keep) api_->finalize(statement);
  };
  if (static_cast<std::size_t>(api_->bindParameterCount(statement)) != argumentCount) {
    finish();
    throw std::invalid_argument(QStringLiteral("The statement has %1 placeholders but %2 values were given: %3")
                                    .arg(api_->bindParameterCount(statement))
                                    .arg(argumentCount)
                                    .arg(sql)
                                    .toStdString());
  }
  // Bound values are not copied: texts, as UTF-8, and the arguments outlive the
  // statement's reset.
  std::vector<QByteArray> texts;
  for (std::size_t i = 0; i < argumentCount; ++i) {
    const int index = static_cast<int>(i) + 1;
    const SqlValue& value = arguments[i];
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
      api_->bindInt64(statement, index, *whole);
    } else if (const auto* real = std::get_if<double>(&value)) {
      api_->bindDouble(statement, index, *real);
    } else if (const auto* text = std::get_if<QString>(&value)) {
      // Growing the vector moves the QByteArray objects but not the heap data they point to, so
      // pointers bound earlier stay good.
      const QByteArray& utf8 = texts.emplace_back(text->toUtf8());
      api_->bindText(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
      api_->bindBlob(statement, index, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_STATIC);
    } else {
      api_->bindNull(statement, index);
    }
  }

  StatementResult result;
  QueryRowCollector collector;
  RowSink& rows = sink ? *sink : collector;
  const int count = api_->columnCount(statement);
  // SQLite's total counts changes since the connection opened, so the statement's own share is the
  // difference between this and the value after the last step.
  const int changedBefore = api_->totalChanges(db_);
  rowsNamed_ = 0;
  try {
    if (count > 0) {
      std::vector<QString> names;
      names.reserve(count);
      for (int column = 0; column < count; ++column) {
        names.push_back(QString::fromUtf8(api_->columnName(statement, column)));
      }
      rows.begin(names);
    }
    std::vector<SqlValue> values;
    for (;;) {
      const int stepped = api_->step(statement);
      if (stepped == SQLITE_DONE) break;
      if (stepped != SQLITE_ROW) {
        // Code and message are read before `finish` runs, as its calls on the same connection
        // could replace them.
        throw SqliteException(api_->extendedErrcode(db_), QString::fromUtf8(api_->errmsg(db_)), sql);
      }
      values.clear();
      values.reserve(count);
      for (int column = 0; column < count; ++column) values.push_back(columnValue(statement, column));
      rows.row(values);
    }
  } catch (...) {
    finish();
    throw;
  }
  // A whole table emptied at once changes rows the hook never names. The count wraps; its difference does not.
  const unsigned changed = static_cast<unsigned>(api_->totalChanges(db_)) - static_cast<unsigned>(changedBefore);
  if (changed > rowsNamed_) changedRows_.loseTrack();
  result.rows = std::move(collector.rows);
  // Both numbers belong to the connection, and a SELECT does not reset them: after a query they
  // still describe the last write before it.
  result.changes = api_->changes(db_);
  result.lastInsertId = api_->lastInsertRowid(db_);
  finish();
  return result;
}

SqlValue SqliteSession::columnValue(sqlite3_stmt* statement, int column) const {
  switch (api_->columnType(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(api_->columnInt64(statement, column));
    case SQLITE_FLOAT:
      return api_->columnDouble(statement, column);
    case SQLITE_NULL:
      return {};
    case SQLITE_BLOB: {
      // The pointer is fetched before the length, the order SQLite asks for, and the bytes are
      // copied at once because the next step invalidates them. The explicit length keeps zero
      // bytes inside the data.
      const auto* bytes = static_cast<const char*>(api_->columnBlob(statement, column));
      return QByteArray(bytes, api_->columnBytes(statement, column));
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(api_->columnText(statement, column));
      return QString::fromUtf8(text, api_->columnBytes(statement, column));
    }
  }
}

void SqliteSession::runAll(const std::vector<SqlStatement>& statements, const QString& savepoint) {
  if (savepoint.isEmpty()) {
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // halfway through the statements.
    run(QStringLiteral("BEGIN IMMEDIATE"));
  } else {
    beginSavepoint(savepoint);
  }
  try {
    for (const SqlStatement& statement : statements) run(statement.sql, statement.arguments);
  } catch (...) {
    rollback(savepoint);
    throw;
  }
  if (savepoint.isEmpty()) {
    commit();
  } else {
    releaseSavepoint(savepoint);
  }
}

void SqliteSession::commit() {
  try {
    run(QStringLiteral("COMMIT"));
  } catch (...) {
    // A COMMIT that fails, on a busy file for instance, can leave the transaction open, and the
    // next BEGIN would then fail.
    rollback();
    throw;
  }
}

void SqliteSession::rollback(const QString& savepoint) {
  try {
    if (savepoint.isEmpty()) {
      run(QStringLiteral("ROLLBACK"));
    } else {
      // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack; the RELEASE after
      // it takes it off.
      runOnce(QStringLiteral("ROLLBACK TO ") + savepoint);
      releaseSavepoint(savepoint);
    }
  } catch (const SqliteException& error) {
    // SQLite may have ended the transaction itself (after a full disk, say).
    AppLog::w(QStringLiteral("Rollback found no transaction to undo"), error);
  }
}

void SqliteSession::throwError(int code, const QString& sql) const {
  throw SqliteException(db_ ? api_->extendedErrcode(db_) : code, QString::fromUtf8(api_->errmsg(db_)), sql);
}

// Every pointer handed out by `prepareOne` is dead after this, so such a pointer must be used
// before another statement is prepared.
void SqliteSession::finalizeAll() {
  for (auto& [sql, statement] : statements_) api_->finalize(statement);
  statements_.clear();
}

// Installed only when `trace_` is set, hence no check here. The text is the statement as written,
// with its placeholders and not the bound values.
int SqliteSession::traceCallback(unsigned int type, void* context, void*, void* sqlText) {
  if (type == SQLITE_TRACE_STMT && sqlText != nullptr) {
    static_cast<SqliteSession*>(context)->trace_(QString::fromUtf8(static_cast<const char*>(sqlText)));
  }
  return 0;
}

// SQLite calls this in the middle of a step, so it must not run anything on the connection. The
// table name is compared by content, and a thousand rows of one table convert it once.
void SqliteSession::updateCallback(void* context, int, const char*, const char* table, sqlite3_int64 rowId) {
  auto* session = static_cast<SqliteSession*>(context);
  ++session->rowsNamed_;
  if (session->lastTable_ != table) {
    session->lastTable_ = table;
    session->lastTableName_ = QString::fromUtf8(session->lastTable_);
  }
  session->changedRows_.add(session->lastTableName_, rowId);
}

}  // namespace morvado
