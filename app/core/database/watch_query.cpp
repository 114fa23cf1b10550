/*
 * Runs a select through the connection, hands its result to a handler and repeats this when a
 * table it reads changes. An update passes the table filter in watchWith, changed() marks what has
 * to be read, and request() starts the runUntilClean loop or, while one is going, asks it for
 * another pass. Both public functions end in watchWith; the plain one wraps its select so that the
 * row ids are ignored.
 */
#include "core/database/watch_query.h"

#include "core/logging/app_log.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace morvado {

namespace {

class WatchedQuery : public std::enable_shared_from_this<WatchedQuery> {
 public:
  WatchedQuery(std::shared_ptr<DatabaseConnection> connection, QString keyTable, RefreshingJob select,
               WatchResultHandler onResult, std::function<void(std::exception_ptr)> onError)
      : connection_(std::move(connection)),
        keyTable_(std::move(keyTable)),
        select_(std::move(select)),
        onResult_(std::move(onResult)),
        onError_(std::move(onError)) {}

  // A change of the tables it reads: only the key table's rows named, or everything read again.
  void changed(const TableUpdate& update, const std::set<QString>& tables) {
    // Known rows 3 and 5 of the key table join pendingRows_. Another watched table, or a key table
    // whose rows are not all known, sets readAll_, which outweighs pending ids.
    for (const QString& table : update.tables) {
      if (tables.count(table) == 0) continue;
      const std::set<std::int64_t>* rows = table == keyTable_ ? update.rows.knownRows(table) : nullptr;
      if (rows == nullptr) {
        readAll_ = true;
      } else {
        pendingRows_.insert(rows->begin(), rows->end());
      }
    }
    request();
  }

  // Keeps a single loop going: five changes during one run set dirty_ five times but lead to one
  // more run.
  void request() {
    if (cancelled_) return;
    if (running_) {
      dirty_ = true;
      return;
    }
    running_ = true;
    spawn(runUntilClean(shared_from_this()));
  }

  void cancel() { cancelled_ = true; }

 private:
  // The job for what changed since the last run; the next run starts from nothing changed.
  SessionJob nextJob() {
    // Left empty, this reaches the select as a null pointer, meaning read everything. Otherwise
    // the ids move into the job, which owns them while it runs, and pendingRows_ is free to gather
    // changes for the next run.
    std::optional<std::set<std::int64_t>> rows;
    if (!readAll_) rows = std::exchange(pendingRows_, {});
    readAll_ = false;
    pendingRows_.clear();
    return [select = select_, rows = std::move(rows)](SqliteSession& session) {
      return select(session, rows ? &*rows : nullptr);
    };
  }

  // Taking the shared pointer by value keeps the query alive in the coroutine across the wait,
  // even when the subscription is gone.
  static Task<void> runUntilClean(std::shared_ptr<WatchedQuery> self) {
    do {
      // Cleared before the job is made, so a change that arrives during the wait sets it again and
      // gets its own pass.
      self->dirty_ = false;
      StatementResult result;
      std::exception_ptr error;
      try {
        Task<StatementResult> running = self->connection_->run(self->nextJob());
        result = co_await std::move(running);
      } catch (...) {
        error = std::current_exception();
        // The failed job already took the pending ids, so only a full read is sure to cover those
        // changes.
        self->readAll_ = true;
      }
      if (self->cancelled_) break;
      self->deliver(std::move(result), error);
    } while (self->dirty_ && !self->cancelled_);
    self->running_ = false;
  }

  // An exception from onResult_ goes to onError_, and one from onError_ is only logged. Neither
  // leaves this method, so the loop goes on and running_ is reset at its end.
  void deliver(StatementResult result, std::exception_ptr error) {
    try {
      if (!error) {
        onResult_(std::move(result));
        return;
      }
    } catch (...) {
      error = std::current_exception();  // a listener failed
    }
    try {
      onError_(error);
    } catch (...) {
      AppLog::e(QStringLiteral("A watch query listener failed on an error"), std::current_exception());
    }
  }

  std::shared_ptr<DatabaseConnection> connection_;
  QString keyTable_;
  RefreshingJob select_;
  WatchResultHandler onResult_;
  std::function<void(std::exception_ptr)> onError_;
  bool readAll_ = true;
  std::set<std::int64_t> pendingRows_;
  bool running_ = false;
  bool dirty_ = false;
  bool cancelled_ = false;
};

Subscription watchWith(std::shared_ptr<DatabaseConnection> connection, QString keyTable, RefreshingJob select,
                       std::set<QString> tables, WatchResultHandler onResult,
                       std::function<void(std::exception_ptr)> onError) {
  auto query = std::make_shared<WatchedQuery>(connection, std::move(keyTable), std::move(select), std::move(onResult),
                                              std::move(onError));
  // Holds the query weakly, so listening alone does not keep it alive; the returned subscription
  // does.
  auto updates = std::make_shared<Subscription>(connection->listenToTableUpdates(
      [weak = std::weak_ptr<WatchedQuery>(query), tables = std::move(tables)](const TableUpdate& update) {
        const bool reads = std::any_of(update.tables.begin(), update.tables.end(),
                                       [&tables](const QString& table) { return tables.count(table) > 0; });
        if (!reads) return;
        if (auto alive = weak.lock()) alive->changed(update, tables);
      }));
  // Comes after listening has begun, so a change made during the first run is noticed.
  query->request();
  return Subscription([query, updates] {
    query->cancel();
    updates->cancel();
  });
}

}  // namespace

Subscription watchStatement(std::shared_ptr<DatabaseConnection> connection, SessionJob select,
                            std::set<QString> tables, WatchResultHandler onResult,
                            std::function<void(std::exception_ptr)> onError) {
  RefreshingJob whole = [select = std::move(select)](SqliteSession& session, const std::set<std::int64_t>*) {
    return select(session);
  };
  return watchWith(std::move(connection), QString(), std::move(whole), std::move(tables), std::move(onResult),
                   std::move(onError));
}

Subscription watchRefreshingStatement(std::shared_ptr<DatabaseConnection> connection, QString keyTable,
                                      RefreshingJob select, std::set<QString> tables, WatchResultHandler onResult,
                                      std::function<void(std::exception_ptr)> onError) {
  return watchWith(std::move(connection), std::move(keyTable), std::move(select), std::move(tables),
                   std::move(onResult), std::move(onError));
}

}  // namespace morvado
