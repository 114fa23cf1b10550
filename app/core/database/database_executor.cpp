/*
 * Runs typed and custom statements, batches and nested transactions over one connection.
 * Statements and batches become a SessionJob for execute(), which sends it to the connection or,
 * inside a transaction, lets it wait behind an open savepoint. Typed writes and batches then name
 * their tables through tablesWritten(): outside a transaction the watches hear at once, inside one
 * the names gather in TransactionState until the outermost commit. runTransaction() takes its
 * turn, begins, runs the body, ends and gives the turn back, in that order.
 */
#include "core/database/database_executor.h"

#include "core/database/batch.h"
#include "core/database/database_errors.h"
#include "core/utils/suspension_check.h"

namespace morvado {

// One running transaction (or savepoint within one).
struct TransactionState {
  // Null for the outermost transaction.
  std::shared_ptr<TransactionState> parent;
  // Tables named by typed writes, batches and finished savepoints; custom statements add none.
  std::set<QString> written;
  // Every row its statements changed, custom statements' too: a commit that names a table names all its rows.
  ChangedRows changed;
  // Set before the commit or rollback is sent, so a handle kept beyond the body is refused.
  bool ended = false;
  // Held while one of its savepoints runs: SQLite's savepoints nest, so siblings
  // take turns, and the transaction's own statements wait for the open one.
  TransactionGate savepoints;
};

namespace {

constexpr char kForeignAwait[] =
    "A transaction body awaited something other than the database. Every other statement of the app waits "
    "while a transaction runs: finish the other work before the transaction, or after it.";

// A wait for the database itself, allowed inside a transaction body.
template <class T>
Task<T> databaseWait(Task<T> wait) {
  // Held until the wait is over, so the rule that runTransaction() puts on a body does not refuse
  // the executor's own waits.
  SuspensionRule::Lifted lifted;
  co_return co_await std::move(wait);
}

Task<void> databaseWait(Task<void> wait) {
  SuspensionRule::Lifted lifted;
  co_await std::move(wait);
}

// The job owns its statement, since it runs later on the worker, and leaves it unchanged, so it
// can run more than once.
SessionJob runJob(SqlStatement statement) {
  return [statement = std::move(statement)](SqliteSession& session) {
    return session.run(statement.sql, statement.arguments);
  };
}


// The arguments must already hold the values for the placeholders in sql, because the condition's
// are appended after them. An empty condition adds no WHERE, so the statement then covers every
// row of the table.
QString withCondition(QString sql, const Expression& where, std::vector<SqlValue>& arguments) {
  if (where.empty()) return sql;
  arguments.insert(arguments.end(), where.arguments().begin(), where.arguments().end());
  return sql + QStringLiteral(" WHERE ") + where.sql();
}

}  // namespace

DatabaseExecutor::DatabaseExecutor(std::shared_ptr<DatabaseConnection> connection,
                                   std::shared_ptr<TransactionState> transaction)
    : connection_(std::move(connection)), transaction_(std::move(transaction)) {}

Task<StatementResult> DatabaseExecutor::execute(SessionJob job) const {
  if (!transaction_) return connection_->run(std::move(job));
  // Gives a task that fails when awaited, as other statement errors do, instead of throwing at the
  // call.
  if (transaction_->ended) return failedStatement(std::make_exception_ptr(TransactionEndedException()));
  return databaseWait(runInTurn(transaction_, connection_, std::move(job)));
}

// A statement of a transaction waits while one of its savepoints runs.
Task<StatementResult> DatabaseExecutor::runInTurn(std::shared_ptr<TransactionState> transaction,
                                                  std::shared_ptr<DatabaseConnection> connection, SessionJob job) {
  Task<void> turn = transaction->savepoints.whenFree();
  co_await std::move(turn);
  Task<StatementResult> running = connection->runInTransaction(std::move(job));
  StatementResult result = co_await std::move(running);
  transaction->changed.merge(result.changedRows);
  co_return result;
}

// Inside a transaction only the names are noted, because runInTurn() has already merged the
// changed rows.
void DatabaseExecutor::tablesWritten(const std::set<QString>& tables, const StatementResult& result) const {
  if (transaction_) {
    transaction_->written.insert(tables.begin(), tables.end());
  } else {
    connection_->tablesUpdated({tables, result.changedRows});
  }
}

// The executor is copied into the coroutine, so the caller's own may go away while the insert
// runs. The table is only pointed to and must outlive the task.
Task<std::int64_t> DatabaseExecutor::insertRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                                  std::function<QString()> recordText) {
  table->validateIntegrity(record, true, recordText);
  // Braces evaluate from left to right, so the mask is read before the values are taken out.
  SqlStatement statement{table->insertStatement(record.mask()), record.takeValues()};
  Task<StatementResult> running = self.execute(runJob(std::move(statement)));
  const StatementResult result = co_await std::move(running);
  self.tablesWritten({table->name()}, result);
  co_return result.lastInsertId;
}

Task<int> DatabaseExecutor::updateRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                         std::function<QString()> recordText, Expression where) {
  table->validateIntegrity(record, false, recordText);
  // The record has been checked by now, but with nothing to set no SQL runs and no watch is told.
  if (record.empty()) co_return 0;
  const std::uint64_t mask = record.mask();
  std::vector<SqlValue> arguments = record.takeValues();
  QString sql = withCondition(table->updateStatement(mask), where, arguments);
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(arguments)}));
  const StatementResult result = co_await std::move(running);
  if (result.changes > 0) self.tablesWritten({table->name()}, result);
  co_return result.changes;
}

Task<bool> DatabaseExecutor::replaceRow(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                        std::function<QString()> rowText) {
  table->validateIntegrity(record, true, rowText);
  // Every column but the id is set; the id picks the row.
  const int idColumn = table->columnIndex(QStringLiteral("id"));
  // Values are picked by column number below, so the record must hold every column of the table.
  std::vector<SqlValue> values = record.takeValues();
  SqlValue id = values[idColumn];
  values.erase(values.begin() + idColumn);
  // Values for id, name, price end up as name, price, id: first those to set, then the one for the
  // WHERE.
  values.push_back(std::move(id));
  // Three columns give a shift of 61 and the mask 0b111; with the id at index 0 the update uses
  // 0b110. The table must have 1 to 64 columns, since a shift by 64 is undefined.
  const std::uint64_t everyColumn = ~std::uint64_t{0} >> (64 - table->columns().size());
  QString sql = table->updateStatement(everyColumn & ~(std::uint64_t{1} << idColumn)) +
                QStringLiteral(" WHERE \"id\" = ?");
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(values)}));
  const StatementResult result = co_await std::move(running);
  if (result.changes > 0) self.tablesWritten({table->name()}, result);
  // False means that no row had this id; none is inserted in its place.
  co_return result.changes > 0;
}

Task<int> DatabaseExecutor::deleteRows(DatabaseExecutor self, const TableInfo* table, Expression where) {
  std::vector<SqlValue> arguments;
  QString sql = withCondition(QStringLiteral("DELETE FROM ") + table->quotedName(), where, arguments);
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(arguments)}));
  const StatementResult result = co_await std::move(running);
  // A delete that matched nothing wakes no watch.
  if (result.changes > 0) self.tablesWritten({table->name()}, result);
  co_return result.changes;
}

Task<std::vector<QueryRow>> DatabaseExecutor::selectRows(SqlStatement statement) const {
  return selectRowsOf(*this, std::move(statement));
}

Task<std::vector<QueryRow>> DatabaseExecutor::selectRowsOf(DatabaseExecutor self, SqlStatement statement) {
  Task<StatementResult> running = self.execute(runJob(std::move(statement)));
  StatementResult result = co_await std::move(running);
  co_return std::move(result.rows);
}

Stream<std::vector<QueryRow>> DatabaseExecutor::watchRows(SqlStatement statement, std::set<QString> tables) const {
  return watchSelect(runJob(std::move(statement)), std::move(tables),
                     +[](StatementResult result) { return std::move(result.rows); });
}

CustomSelect DatabaseExecutor::customSelect(QString sql, std::vector<SqlValue> arguments,
                                            std::set<QString> readsFrom) const {
  return CustomSelect(*this, {std::move(sql), std::move(arguments)}, std::move(readsFrom));
}

Task<void> DatabaseExecutor::customStatement(QString sql, std::vector<SqlValue> arguments) const {
  return runStatement(*this, {std::move(sql), std::move(arguments)});
}

// Names no table as written, so outside a transaction a custom write wakes no watch.
Task<void> DatabaseExecutor::runStatement(DatabaseExecutor self, SqlStatement statement) {
  Task<StatementResult> running = self.execute(runJob(std::move(statement)));
  co_await std::move(running);
}

Task<void> DatabaseExecutor::batch(std::function<void(Batch&)> fill) const { return runBatch(*this, std::move(fill)); }

Task<void> DatabaseExecutor::runBatch(DatabaseExecutor self, std::function<void(Batch&)> fill) {
  Batch batch;
  // Runs before anything is sent, so a record refused here ends the task without any SQL having
  // run.
  fill(batch);
  if (batch.statements().empty()) co_return;
  const std::set<QString> tables = batch.tables();
  // SQLite cannot nest BEGIN, so a batch inside a transaction gets a savepoint; the empty name
  // stands for a batch outside one.
  const QString savepoint = self.transaction_ ? self.connection_->nextSavepointName() : QString();
  SessionJob writing = [statements = batch.takeStatements(), savepoint](SqliteSession& session) {
    session.runAll(statements, savepoint);
    // The result can be empty because send() adds the session's changed rows to it after the job.
    return StatementResult();
  };
  Task<StatementResult> running = self.execute(std::move(writing));
  const StatementResult result = co_await std::move(running);
  self.tablesWritten(tables, result);
}

Task<void> DatabaseExecutor::runTransaction(DatabaseExecutor self, std::function<Task<void>(Transaction)> body) {
  if (self.transaction_ && self.transaction_->ended) throw TransactionEndedException();
  std::shared_ptr<DatabaseConnection> connection = self.connection_;
  auto state = std::make_shared<TransactionState>();
  state->parent = self.transaction_;
  const bool outermost = !state->parent;

  // The outermost transaction holds back the statements of the whole connection, a nested one only
  // its parent's statements and sibling savepoints.
  if (outermost) {
    Task<void> gate = connection->acquireTransactionGate();
    co_await std::move(gate);
  } else {
    Task<void> turn = databaseWait(state->parent->savepoints.acquire());
    co_await std::move(turn);
  }
  const QString savepoint = outermost ? QString() : connection->nextSavepointName();
  Transaction transaction(connection, state);
  std::exception_ptr failure;
  bool begun = false;
  try {
    SessionJob begin = [savepoint](SqliteSession& session) {
      // IMMEDIATE takes the write lock at once, so a file locked by another writer fails here and
      // not at a write halfway through the body.
      if (savepoint.isEmpty()) return session.run(QStringLiteral("BEGIN IMMEDIATE"));
      session.beginSavepoint(savepoint);
      return StatementResult();
    };
    // Goes around the gate, which this transaction holds itself; through run() it would wait for
    // its own end.
    Task<StatementResult> beginning = databaseWait(connection->runInTransaction(std::move(begin)));
    co_await std::move(beginning);
    // Stays false if the begin fails, so no rollback is sent for a transaction that never opened.
    begun = true;
    Task<void> running = body(transaction);
    SuspensionRule onlyTheDatabase(kForeignAwait);
    co_await std::move(running);
  } catch (...) {
    // Kept for later, because a catch block cannot co_await and the rollback has to be awaited.
    failure = std::current_exception();
  }

  state->ended = true;
  if (begun) {
    SessionJob end = [failed = static_cast<bool>(failure), savepoint](SqliteSession& session) {
      if (failed) {
        session.rollback(savepoint);
      } else if (savepoint.isEmpty()) {
        session.commit();
      } else {
        session.releaseSavepoint(savepoint);
      }
      return StatementResult();
    };
    Task<StatementResult> ending = databaseWait(connection->runInTransaction(std::move(end)));
    try {
      co_await std::move(ending);
    } catch (...) {
      // The body's own error takes precedence over that of a failing rollback. A failed commit
      // becomes the failure itself.
      if (!failure) failure = std::current_exception();
    }
  }
  // The end has run; whatever was held back follows it now.
  if (outermost) {
    connection->releaseTransactionGate();
  } else {
    state->parent->savepoints.release();
  }
  // Leaves before the reports below, so writes that were rolled back wake no watch and add nothing
  // to the parent.
  if (failure) std::rethrow_exception(failure);
  if (outermost) {
    connection->tablesUpdated({state->written, state->changed});
  } else {
    // If the parent wrote bills and this savepoint items, the outermost commit announces both
    // tables in one update.
    state->parent->written.insert(state->written.begin(), state->written.end());
    state->parent->changed.merge(state->changed);
  }
}

CustomSelect::CustomSelect(DatabaseExecutor executor, SqlStatement statement, std::set<QString> readsFrom)
    : executor_(std::move(executor)), statement_(std::move(statement)), readsFrom_(std::move(readsFrom)) {}

}  // namespace morvado
