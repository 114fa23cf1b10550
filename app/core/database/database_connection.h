// DatabaseConnection: the UI-side half of one database. It opens lazily at the
// first statement by starting a worker thread that owns the SqliteSession, hands
// every statement to that worker in the order statements are issued, and holds
// back statements from outside a running transaction until the transaction ends.
// Results come back on the UI event loop. UI thread only.
#pragma once

#include "core/database/sqlite_session.h"
#include "core/database/transaction_gate.h"
#include "core/utils/completer.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <set>

namespace morvado {

class SerialWorker;

// How to reach a database file, decided at the first statement.
struct LazyConnection {
  // The database file; throws when it cannot be found out (no documents folder).
  std::function<QString()> resolveFile;
  QStringList sqliteLibraries = defaultSqliteLibraryNames();
  // Called on the worker with every statement SQLite starts (tests, tools).
  std::function<void(const QString&)> statementTrace;
  // For reading only (see OpenPlan::readOnly).
  bool readOnly = false;
  // The register's own file, or one a tool writes (see OpenPlan::claimFile).
  bool claimFile = false;
  std::chrono::milliseconds claimPatience{};
  // When valid, the worker waits for it before it opens the file.
  std::shared_future<void> openAfter{};
  // Called once the open has been tried, on the worker (or at once when the file cannot be found out, or when the
  // connection goes unopened), whether or not it succeeded.
  std::function<void()> onOpenTried{};

  static LazyConnection forFile(const QString& file);
};

// The schema a new file gets, and the upgrade of a file of an older version.
struct DatabaseSchema {
  int version = 0;
  std::vector<QString> createStatements;
  SchemaUpgrade upgrade;
  // Made sure of at every open, in new and old files alike.
  std::vector<QString> lookupIndexStatements;
  // Tried at every open; a file holding a value twice opens without the index and says so in the log.
  std::vector<QString> uniqueIndexStatements;
};

using SessionJob = std::function<StatementResult(SqliteSession&)>;

// What a typed write or a commit tells the watches: the tables it wrote, and which of their rows it changed.
struct TableUpdate {
  std::set<QString> tables;
  ChangedRows rows;
};

// A statement that fails with `error` when awaited.
Task<StatementResult> failedStatement(std::exception_ptr error);

class DatabaseConnection {
 public:
  DatabaseConnection(LazyConnection connection, DatabaseSchema schema);
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // A statement from outside any transaction: waits while a transaction runs.
  // The connection must outlive the task.
  Task<StatementResult> run(SessionJob job);
  // A statement of the transaction that holds the gate.
  Task<StatementResult> runInTransaction(SessionJob job);

  // The gate that keeps other statements out while a transaction runs.
  Task<void> acquireTransactionGate();
  // Lets the held-back statements go, in the order they came. Call once the
  // transaction's last statement has run.
  void releaseTransactionGate();

  // Typed writes and commits name the tables they changed here; watch queries listen.
  void tablesUpdated(const TableUpdate& update) const;
  Subscription listenToTableUpdates(std::function<void(const TableUpdate&)> onUpdate) const;

  // A name no other savepoint of this connection has had.
  QString nextSavepointName();

  // Opens the file now rather than at the first statement.
  void openNow();
  // From the UI thread: the statement running now fails with SQLITE_INTERRUPT.
  void interrupt();

  // Closes the SQLite connection after the statements already issued and stops
  // the worker. Every later use fails; a second close ends when the first does.
  static Task<void> close(std::shared_ptr<DatabaseConnection> connection);
  bool closed() const { return closed_; }

 private:
  // Starts the worker and its open job at the first statement; false when
  // the opener failed.
  bool start();
  // Hands the statement to the worker when the task is awaited.
  Task<StatementResult> send(SessionJob job);
  // The same, after any transaction holding the gate has ended.
  static Task<StatementResult> sendInTurn(DatabaseConnection* self, SessionJob job);
  std::exception_ptr unusable() const;

  LazyConnection connection_;
  DatabaseSchema schema_;
  bool started_ = false;
  bool closed_ = false;
  bool closeStarted_ = false;
  Completer<void> closeFinished_;
  std::exception_ptr openerError_;
  std::shared_ptr<SqliteSession> session_;
  std::shared_ptr<SerialWorker> worker_;
  TransactionGate gate_;
  Broadcaster<TableUpdate> tableUpdates_;
  std::uint64_t savepoints_ = 0;
};

}  // namespace morvado
