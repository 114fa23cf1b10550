#include "core/database/database_executor.h"

#include "core/database/batch.h"
#include "core/database/database_errors.h"
#include "core/database/watch_query.h"

namespace morvado {

// One running transaction (or savepoint within one).
struct TransactionState {
  std::shared_ptr<TransactionState> parent;
  int depth = 1;
  std::set<QString> written;
  bool ended = false;
};

namespace {

SessionJob runJob(SqlStatement statement) {
  return [statement = std::move(statement)](SqliteSession& session) {
    return session.run(statement.sql, statement.arguments);
  };
}

SessionJob plainJob(QString sql) { return runJob({std::move(sql), {}}); }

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
  if (transaction_->ended) return failedStatement(std::make_exception_ptr(TransactionEndedException()));
  return connection_->runInTransaction(std::move(job));
}

void DatabaseExecutor::tablesWritten(const std::set<QString>& tables) const {
  if (transaction_) {
    transaction_->written.insert(tables.begin(), tables.end());
  } else {
    connection_->watchers().tablesUpdated(tables);
  }
}

Task<std::int64_t> DatabaseExecutor::insertRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                                  std::function<QString()> recordText) {
  table->validateIntegrity(record, true, recordText);
  SqlStatement statement{table->insertStatement(record.mask()), record.takeValues()};
  Task<StatementResult> running = self.execute(runJob(std::move(statement)));
  const StatementResult result = co_await std::move(running);
  self.tablesWritten({table->name()});
  co_return result.lastInsertId;
}

Task<int> DatabaseExecutor::updateRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                         std::function<QString()> recordText, Expression where) {
  table->validateIntegrity(record, false, recordText);
  if (record.empty()) co_return 0;
  const std::uint64_t mask = record.mask();
  std::vector<SqlValue> arguments = record.takeValues();
  QString sql = withCondition(table->updateStatement(mask), where, arguments);
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(arguments)}));
  const StatementResult result = co_await std::move(running);
  if (result.changes > 0) self.tablesWritten({table->name()});
  co_return result.changes;
}

Task<bool> DatabaseExecutor::replaceRow(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                        std::function<QString()> rowText) {
  table->validateIntegrity(record, true, rowText);
  // Every column but the id is set; the id picks the row.
  const int idColumn = table->columnIndex(QStringLiteral("id"));
  std::vector<SqlValue> values = record.takeValues();
  SqlValue id = values[idColumn];
  values.erase(values.begin() + idColumn);
  values.push_back(std::move(id));
  const std::uint64_t everyColumn = ~std::uint64_t{0} >> (64 - table->columns().size());
  QString sql = table->updateStatement(everyColumn & ~(std::uint64_t{1} << idColumn)) +
                QStringLiteral(" WHERE \"id\" = ?");
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(values)}));
  const StatementResult result = co_await std::move(running);
  if (result.changes > 0) self.tablesWritten({table->name()});
  co_return result.changes > 0;
}

Task<int> DatabaseExecutor::deleteRows(DatabaseExecutor self, const TableInfo* table, Expression where) {
  std::vector<SqlValue> arguments;
  QString sql = withCondition(QStringLiteral("DELETE FROM ") + table->quotedName(), where, arguments);
  Task<StatementResult> running = self.execute(runJob({std::move(sql), std::move(arguments)}));
  const StatementResult result = co_await std::move(running);
  if (result.changes > 0) self.tablesWritten({table->name()});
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
  // A watch belongs to the database, also when it is set up inside a transaction.
  return watchQuery(connection_, std::move(statement), std::move(tables));
}

CustomSelect DatabaseExecutor::customSelect(QString sql, std::vector<SqlValue> arguments,
                                            std::set<QString> readsFrom) const {
  return CustomSelect(*this, {std::move(sql), std::move(arguments)}, std::move(readsFrom));
}

Task<void> DatabaseExecutor::customStatement(QString sql, std::vector<SqlValue> arguments) const {
  return runStatement(*this, {std::move(sql), std::move(arguments)});
}

Task<void> DatabaseExecutor::runStatement(DatabaseExecutor self, SqlStatement statement) {
  Task<StatementResult> running = self.execute(runJob(std::move(statement)));
  co_await std::move(running);
}

Task<void> DatabaseExecutor::batch(std::function<void(Batch&)> fill) const { return runBatch(*this, std::move(fill)); }

Task<void> DatabaseExecutor::runBatch(DatabaseExecutor self, std::function<void(Batch&)> fill) {
  Batch batch;
  fill(batch);
  if (batch.statements().empty()) co_return;
  const std::set<QString> tables = batch.tables();
  const QString savepoint = self.transaction_ ? QStringLiteral("batch") : QString();
  SessionJob writing = [statements = batch.takeStatements(), savepoint](SqliteSession& session) {
    session.runAll(statements, savepoint);
    return StatementResult();
  };
  Task<StatementResult> running = self.execute(std::move(writing));
  co_await std::move(running);
  self.tablesWritten(tables);
}

Task<void> DatabaseExecutor::runTransaction(DatabaseExecutor self, std::function<Task<void>(Transaction)> body) {
  if (self.transaction_ && self.transaction_->ended) throw TransactionEndedException();
  std::shared_ptr<DatabaseConnection> connection = self.connection_;
  auto state = std::make_shared<TransactionState>();
  state->parent = self.transaction_;
  state->depth = state->parent ? state->parent->depth + 1 : 1;
  const bool outermost = !state->parent;
  const QString savepoint = outermost ? QString() : QStringLiteral("s%1").arg(state->depth);

  if (outermost) {
    Task<void> gate = connection->acquireTransactionGate();
    co_await std::move(gate);
  }
  Transaction transaction(connection, state);
  std::exception_ptr failure;
  bool begun = false;
  try {
    Task<StatementResult> beginning =
        transaction.execute(plainJob(outermost ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + savepoint));
    co_await std::move(beginning);
    begun = true;
    Task<void> running = body(transaction);
    co_await std::move(running);
  } catch (...) {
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
        session.run(QStringLiteral("RELEASE ") + savepoint);
      }
      return StatementResult();
    };
    Task<StatementResult> ending = connection->runInTransaction(std::move(end));
    try {
      co_await std::move(ending);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // The end has run; whatever was held back follows it now.
  if (outermost) connection->releaseTransactionGate();
  if (failure) std::rethrow_exception(failure);
  if (outermost) {
    connection->watchers().tablesUpdated(state->written);
  } else {
    state->parent->written.insert(state->written.begin(), state->written.end());
  }
}

CustomSelect::CustomSelect(DatabaseExecutor executor, SqlStatement statement, std::set<QString> readsFrom)
    : executor_(std::move(executor)), statement_(std::move(statement)), readsFrom_(std::move(readsFrom)) {}

}  // namespace morvado
