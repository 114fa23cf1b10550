// A watch query: a stream that runs a select when listened to, and again after
// every typed write or commit that tells one of the tables it reads. Writes that
// come in while it runs make it run once more after. Ending the subscription
// stops it. The select's rows are mapped on the worker; `take` only moves the
// finished value out of the result on the UI thread. A refreshing watch is told
// which rows of its key table changed, when the change named them all, and may
// read only those again.
#pragma once

#include "core/database/database_connection.h"
#include "core/utils/stream.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <set>

namespace morvado {

using WatchResultHandler = std::function<void(StatementResult)>;
// A select given the ids of its key table's rows changed since its last run, or none: read everything (the first
// run, a change of another table it reads, rows not all known).
using RefreshingJob = std::function<StatementResult(SqliteSession&, const std::set<std::int64_t>* changedRows)>;

// Runs `select` now and after each change of `tables`, giving every result to `onResult`.
Subscription watchStatement(std::shared_ptr<DatabaseConnection> connection, SessionJob select,
                            std::set<QString> tables, WatchResultHandler onResult,
                            std::function<void(std::exception_ptr)> onError);

Subscription watchRefreshingStatement(std::shared_ptr<DatabaseConnection> connection, QString keyTable,
                                      RefreshingJob select, std::set<QString> tables, WatchResultHandler onResult,
                                      std::function<void(std::exception_ptr)> onError);

// Each listener gets a select of its own from `makeSelect`, so what one keeps between its runs is its alone.
template <class T>
Stream<T> watchRefreshingQuery(std::shared_ptr<DatabaseConnection> connection, QString keyTable,
                               std::function<RefreshingJob()> makeSelect, std::set<QString> tables,
                               T (*take)(StatementResult)) {
  return Stream<T>([connection, keyTable, makeSelect, tables, take](typename Stream<T>::OnData onData,
                                                                    typename Stream<T>::OnError onError) {
    return watchRefreshingStatement(
        connection, keyTable, makeSelect(), tables,
        [take, onData](StatementResult result) { onData(take(std::move(result))); }, std::move(onError));
  });
}

template <class T>
Stream<T> watchQuery(std::shared_ptr<DatabaseConnection> connection, SessionJob select, std::set<QString> tables,
                     T (*take)(StatementResult)) {
  return Stream<T>([connection, select, tables, take](typename Stream<T>::OnData onData,
                                                      typename Stream<T>::OnError onError) {
    return watchStatement(
        connection, select, tables,
        [take, onData](StatementResult result) { onData(take(std::move(result))); }, std::move(onError));
  });
}

}  // namespace morvado
