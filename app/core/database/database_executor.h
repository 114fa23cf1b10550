// DatabaseExecutor: where statements go. AppDatabase is one (statements from
// outside any transaction, which wait while a transaction runs); the Transaction
// handed to a transaction's action is another (its statements run inside it).
// Repositories take a DatabaseExecutor by value, so they work alone or join a
// caller's transaction.
//
//   std::int64_t id = co_await db.insert(db.appNotifications(), AppNotificationsCompanion::insert(kind, title));
//   Task<int> updating = db.update(db.items(), ItemsCompanion{.price = 12.5}, db.items().id.equals(id));
//   int changed = co_await std::move(updating);   // a braced record must not sit in the co_await statement
//
//   static Task<std::int64_t> saveBill(Transaction tx, BillsCompanion bill, std::vector<BillItemsCompanion> lines);
//   Task<std::int64_t> saving = db.transaction([bill, lines](Transaction tx) { return saveBill(tx, bill, lines); });
//   std::int64_t billId = co_await std::move(saving);
//
// A transaction's statements commit together, or all roll back when its action
// throws; the error reaches the caller. A transaction begun from a Transaction is
// a savepoint: when it fails only its own statements are undone. Watch queries
// hear of typed writes at once, of a transaction's writes once, after the commit,
// and never of custom statements.
//
// Inside an action, use only the Transaction: a statement sent to the database
// itself would wait for the transaction to end. An action awaits only the
// database: every other statement and watch of the app waits while it runs, so
// it never awaits a printer, the network, a timer or a dialog (the test build
// fails such an await at once). Savepoints begun from one Transaction run one
// after the other, in the order they were begun.
#pragma once

#include "core/database/database_connection.h"
#include "core/database/expression.h"
#include "core/database/query_row.h"
#include "core/database/table_info.h"
#include "core/database/watch_query.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace morvado {

class Batch;
class CustomSelect;
class Transaction;
template <class T>
class SelectQuery;
struct TransactionState;

class DatabaseExecutor {
 public:
  DatabaseExecutor(std::shared_ptr<DatabaseConnection> connection, std::shared_ptr<TransactionState> transaction);

  // Builder of a select over `table`; see select_query.h.
  template <class T>
  SelectQuery<T> select(const T& table) const;

  // Inserts a record; gives the new row's id. Absent columns take their defaults.
  template <class T>
  Task<std::int64_t> insert(const T&, typename T::Companion record) const {
    PresentColumns columns = record.columns();
    return insertRecord(*this, &T::tableInfo(), std::move(columns), [record] { return record.toString(); });
  }

  // Writes the present columns of `record` into the rows matching `where` (every
  // row when it is empty); gives the number of rows changed.
  template <class T>
  Task<int> update(const T&, typename T::Companion record, Expression where) const {
    PresentColumns columns = record.columns();
    return updateRecord(*this, &T::tableInfo(), std::move(columns), [record] { return record.toString(); },
                        std::move(where));
  }

  // Writes every column of `row` into the row with its id; gives whether one changed.
  template <class T>
  Task<bool> replace(const T&, typename T::Row row) const {
    const TableInfo& info = T::tableInfo();
    PresentColumns columns = info.rowAsRecord(row.fields());
    return replaceRow(*this, &info, std::move(columns), [row] { return row.toString(); });
  }

  // Deletes the rows matching `where` (every row when it is empty); gives their number.
  template <class T>
  Task<int> deleteWhere(const T&, Expression where) const {
    return deleteRows(*this, &T::tableInfo(), std::move(where));
  }

  // SQL text with "?" placeholders, read as rows by column name. `readsFrom`
  // names the tables whose typed writes make a watch of it run again.
  CustomSelect customSelect(QString sql, std::vector<SqlValue> arguments = {},
                            std::set<QString> readsFrom = {}) const;
  // Any statement; tells no watch query.
  Task<void> customStatement(QString sql, std::vector<SqlValue> arguments = {}) const;

  // Several inserts as one unit: all are written or none. `fill` adds them.
  Task<void> batch(std::function<void(Batch&)> fill) const;

  template <class F>
  auto transaction(F action) const -> Task<typename std::invoke_result_t<F&, Transaction>::ValueType>;

  // The building blocks of the operations above. A select job builds its
  // result on the worker; `take` moves it out on the UI thread.
  Task<std::vector<QueryRow>> selectRows(SqlStatement statement) const;
  Stream<std::vector<QueryRow>> watchRows(SqlStatement statement, std::set<QString> tables) const;
  Task<StatementResult> runSelect(SessionJob select) const { return execute(std::move(select)); }
  template <class T>
  Stream<T> watchSelect(SessionJob select, std::set<QString> tables, T (*take)(StatementResult)) const {
    // A watch belongs to the database, also when it is set up inside a transaction.
    return watchQuery<T>(connection_, std::move(select), std::move(tables), take);
  }
  // The same, told which rows of `keyTable` changed (watch_query.h).
  template <class T>
  Stream<T> watchRefreshingSelect(QString keyTable, std::function<RefreshingJob()> makeSelect, std::set<QString> tables,
                                  T (*take)(StatementResult)) const {
    return watchRefreshingQuery<T>(connection_, std::move(keyTable), std::move(makeSelect), std::move(tables), take);
  }

 protected:
  std::shared_ptr<DatabaseConnection> connection_;
  std::shared_ptr<TransactionState> transaction_;

 private:
  Task<StatementResult> execute(SessionJob job) const;
  static Task<StatementResult> runInTurn(std::shared_ptr<TransactionState> transaction,
                                         std::shared_ptr<DatabaseConnection> connection, SessionJob job);
  // The rows `result` changed go with the tables' names.
  void tablesWritten(const std::set<QString>& tables, const StatementResult& result) const;

  static Task<std::int64_t> insertRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                         std::function<QString()> recordText);
  static Task<int> updateRecord(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                                std::function<QString()> recordText, Expression where);
  static Task<bool> replaceRow(DatabaseExecutor self, const TableInfo* table, PresentColumns record,
                               std::function<QString()> rowText);
  static Task<int> deleteRows(DatabaseExecutor self, const TableInfo* table, Expression where);
  static Task<std::vector<QueryRow>> selectRowsOf(DatabaseExecutor self, SqlStatement statement);
  static Task<void> runStatement(DatabaseExecutor self, SqlStatement statement);
  static Task<void> runBatch(DatabaseExecutor self, std::function<void(Batch&)> fill);
  static Task<void> runTransaction(DatabaseExecutor self, std::function<Task<void>(Transaction)> body);

  template <class R>
  static Task<R> runTransactionFor(DatabaseExecutor self, std::function<Task<R>(Transaction)> action);
  template <class R>
  static Task<void> keepResult(Task<R> task, std::shared_ptr<std::optional<R>> result);
};

// The executor inside one transaction; valid until the transaction ends.
class Transaction : public DatabaseExecutor {
 public:
  using DatabaseExecutor::DatabaseExecutor;
};

// A custom select, read once or watched.
class CustomSelect {
 public:
  CustomSelect(DatabaseExecutor executor, SqlStatement statement, std::set<QString> readsFrom);

  Task<std::vector<QueryRow>> get() const { return executor_.selectRows(statement_); }
  Stream<std::vector<QueryRow>> watch() const { return executor_.watchRows(statement_, readsFrom_); }

 private:
  DatabaseExecutor executor_;
  SqlStatement statement_;
  std::set<QString> readsFrom_;
};

template <class F>
auto DatabaseExecutor::transaction(F action) const
    -> Task<typename std::invoke_result_t<F&, Transaction>::ValueType> {
  using Result = typename std::invoke_result_t<F&, Transaction>::ValueType;
  if constexpr (std::is_void_v<Result>) {
    return runTransaction(*this, std::function<Task<void>(Transaction)>(std::move(action)));
  } else {
    return runTransactionFor<Result>(*this, std::function<Task<Result>(Transaction)>(std::move(action)));
  }
}

template <class R>
Task<R> DatabaseExecutor::runTransactionFor(DatabaseExecutor self, std::function<Task<R>(Transaction)> action) {
  auto result = std::make_shared<std::optional<R>>();
  std::function<Task<void>(Transaction)> body = [action = std::move(action), result](Transaction transaction) {
    return keepResult(action(std::move(transaction)), result);
  };
  Task<void> running = runTransaction(std::move(self), std::move(body));
  co_await std::move(running);
  co_return std::move(**result);
}

template <class R>
Task<void> DatabaseExecutor::keepResult(Task<R> task, std::shared_ptr<std::optional<R>> result) {
  R value = co_await std::move(task);
  result->emplace(std::move(value));
}

}  // namespace morvado
