// A watch query: a stream that runs a select when listened to, and again after
// every typed write or commit that tells one of the tables it reads. Writes that
// come in while it runs make it run once more after. Ending the subscription
// stops it. The select's rows are mapped on the worker; `take` only moves the
// finished value out of the result on the UI thread.
#pragma once

#include "core/database/database_connection.h"
#include "core/utils/stream.h"

#include <exception>
#include <functional>
#include <memory>
#include <set>

namespace morvado {

using WatchResultHandler = std::function<void(StatementResult)>;

// Runs `select` now and after each change of `tables`, giving every result to `onResult`.
Subscription watchStatement(std::shared_ptr<DatabaseConnection> connection, SessionJob select,
                            std::set<QString> tables, WatchResultHandler onResult,
                            std::function<void(std::exception_ptr)> onError);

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
