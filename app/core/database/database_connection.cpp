/*
 * Drives one database from the UI side. start() creates the session and its worker once;
 * statements then go through run(), which waits for the transaction gate, or runInTransaction(),
 * which does not. The worker takes jobs in order, so the open comes before the first statement and
 * the close after those already queued. A failure to start is kept in openerError_ and fails later
 * statements, while closed_ turns away those from outside a transaction.
 */
#include "core/database/database_connection.h"

#include "core/database/database_errors.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"

#include <stdexcept>

namespace morvado {

namespace {

// The co_return makes this a coroutine, so the error reaches whoever awaits the task instead of
// being thrown at the call.
Task<void> gateFailedWith(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return;
}

// Joining a worker waits for its queue; do it away from the UI thread. A plain
// pool job, not a task: nothing is left waiting for the UI loop when the process ends.
void retire(std::shared_ptr<SerialWorker> worker) {
  detail::startOnThreadPool([worker = std::move(worker)]() mutable { worker.reset(); });
}

}  // namespace

Task<StatementResult> failedStatement(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return StatementResult();
}

LazyConnection LazyConnection::forFile(const QString& file) {
  LazyConnection connection;
  connection.resolveFile = [file] { return file; };
  return connection;
}

DatabaseConnection::DatabaseConnection(LazyConnection connection, DatabaseSchema schema)
    : connection_(std::move(connection)), schema_(std::move(schema)) {}

DatabaseConnection::~DatabaseConnection() {
  // A connection that was never started still reports its open as tried, so nobody is left waiting
  // for that call.
  if (!started_ && connection_.onOpenTried) connection_.onOpenTried();
  if (!worker_) return;
  // The job holds its own reference to the session, because it may run after this object is gone.
  worker_->enqueue([session = session_] { session->close(); });
  retire(std::move(worker_));
}

bool DatabaseConnection::start() {
  // The opener is tried once: after a failure its error stands and the file is not looked up
  // again.
  if (started_) return !openerError_;
  started_ = true;
  try {
    OpenPlan plan;
    plan.file = connection_.resolveFile();
    plan.sqliteLibraries = connection_.sqliteLibraries;
    plan.schemaVersion = schema_.version;
    plan.createStatements = schema_.createStatements;
    plan.upgrade = schema_.upgrade;
    plan.lookupIndexStatements = schema_.lookupIndexStatements;
    plan.uniqueIndexStatements = schema_.uniqueIndexStatements;
    plan.statementTrace = connection_.statementTrace;
    plan.readOnly = connection_.readOnly;
    plan.claimFile = connection_.claimFile;
    plan.claimPatience = connection_.claimPatience;
    session_ = std::make_shared<SqliteSession>();
    worker_ = std::make_shared<SerialWorker>("database");
    // The open runs before any statement: the worker takes jobs in order.
    worker_->enqueue([session = session_, plan = std::move(plan), after = connection_.openAfter,
                      tried = connection_.onOpenTried] {
      if (after.valid()) after.wait();
      session->open(plan);
      if (tried) tried();
    });
  } catch (...) {
    // An error from the open itself arises on the worker and does not land here.
    openerError_ = std::current_exception();
    session_.reset();
    worker_.reset();
    if (connection_.onOpenTried) connection_.onOpenTried();
  }
  return !openerError_;
}

void DatabaseConnection::openNow() {
  if (!closed_) start();
}

void DatabaseConnection::interrupt() {
  if (session_) session_->interrupt();
}

std::exception_ptr DatabaseConnection::unusable() const {
  if (closed_) return std::make_exception_ptr(DatabaseClosedException());
  return openerError_;
}

Task<StatementResult> DatabaseConnection::send(SessionJob job) {
  return worker_->run([session = session_, job = std::move(job)] {
    StatementResult result = job(*session);
    // Taken within the same worker job, so the changes of a later statement cannot mix in.
    result.changedRows.merge(session->takeChangedRows());
    return result;
  });
}

Task<StatementResult> DatabaseConnection::run(SessionJob job) {
  // A closed instance never opens its file again.
  if (!closed_) start();
  if (std::exception_ptr error = unusable()) return failedStatement(error);
  return sendInTurn(this, std::move(job));
}

Task<StatementResult> DatabaseConnection::sendInTurn(DatabaseConnection* self, SessionJob job) {
  Task<void> turn = self->gate_.whenFree();
  co_await std::move(turn);
  if (self->openerError_) std::rethrow_exception(self->openerError_);
  co_return co_await self->send(std::move(job));
}

// A transaction that had the gate before a close finishes: the close waits behind it.
Task<StatementResult> DatabaseConnection::runInTransaction(SessionJob job) {
  if (openerError_) return failedStatement(openerError_);
  return send(std::move(job));
}

Task<void> DatabaseConnection::acquireTransactionGate() {
  if (!closed_) start();
  if (std::exception_ptr error = unusable()) return gateFailedWith(error);
  return gate_.acquire();
}

void DatabaseConnection::releaseTransactionGate() { gate_.release(); }

void DatabaseConnection::tablesUpdated(const TableUpdate& update) const {
  // An update that names no table is dropped even if it carries rows, so a transaction of custom
  // statements alone wakes no watch.
  if (!update.tables.empty()) tableUpdates_.publish(update);
}

Subscription DatabaseConnection::listenToTableUpdates(std::function<void(const TableUpdate&)> onUpdate) const {
  return tableUpdates_.listen(std::move(onUpdate));
}

QString DatabaseConnection::nextSavepointName() { return QStringLiteral("s%1").arg(++savepoints_); }

// The shared pointer is held by value, which keeps the connection alive until the coroutine ends.
Task<void> DatabaseConnection::close(std::shared_ptr<DatabaseConnection> connection) {
  if (connection->closeStarted_) {
    Task<void> first = connection->closeFinished_.task();
    co_await std::move(first);
    co_return;
  }
  connection->closeStarted_ = true;
  // Nothing was opened, so there is no session to close and no worker to stop.
  if (!connection->started_ || connection->openerError_) {
    connection->closed_ = true;
    connection->closeFinished_.complete();
    co_return;
  }
  // Statements issued before the close still run; the close comes after them.
  SessionJob closing = [](SqliteSession& session) {
    session.close();
    return StatementResult();
  };
  // Issued before closed_ is set, because run() refuses a closed connection. Like other outside
  // statements it waits for a running transaction.
  Task<StatementResult> closed = connection->run(std::move(closing));
  connection->closed_ = true;
  try {
    co_await std::move(closed);
  } catch (...) {
    // Passes the failure on to later close() calls too. The worker stays in place here, and the
    // destructor retires it.
    connection->closeFinished_.fail(std::current_exception());
    throw;
  }
  retire(std::move(connection->worker_));
  connection->closeFinished_.complete();
}

}  // namespace morvado
