// A read in one snapshot of the database (a report, a page of the bill list): its statements run one after the
// other on the database's worker inside one read transaction, so they all see the same bills. An archiving run
// moves bills from the live tables to the archive; between two separate reads it could show a bill twice or lose
// it, inside one snapshot never.
// The rows are summed and grouped on the worker; only the result comes back to the UI thread.
//
//   Task<Money> reading = readInSnapshot<Money>(executor, [range](SqliteSession& session) {
//     Money total;
//     forEachRow(session, sql, {toSqlValue(range.fromSeconds()), ...},
//                [&total](std::vector<SqlValue>& row) { total += moneyFromPaise(row[0]); });
//     return total;
//   });
//
// The read joins a caller's transaction when the executor is one; otherwise it waits, like every statement, for a
// running transaction to end.
#pragma once

#include "core/database/database_executor.h"
#include "core/database/sqlite_session.h"

#include <any>
#include <functional>
#include <vector>

namespace morvado {

// Runs `body` inside a read transaction of the session (a savepoint, so it nests in a caller's transaction).
void runInReadTransaction(SqliteSession& session, const std::function<void()>& body);

// Every row of one select, in order; `onRow` may move values out of the row.
void forEachRow(SqliteSession& session, const QString& sql, const std::vector<SqlValue>& arguments,
                const std::function<void(std::vector<SqlValue>& row)>& onRow);

template <class R>
Task<R> readInSnapshot(DatabaseExecutor executor, std::function<R(SqliteSession&)> read) {
  SessionJob job = [read = std::move(read)](SqliteSession& session) {
    StatementResult result;
    runInReadTransaction(session, [&] { result.mapped = read(session); });
    return result;
  };
  Task<StatementResult> reading = executor.runSelect(std::move(job));
  StatementResult result = co_await std::move(reading);
  co_return std::any_cast<R>(std::move(result.mapped));
}

}  // namespace morvado
