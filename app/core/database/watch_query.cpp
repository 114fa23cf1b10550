#include "core/database/watch_query.h"

#include "core/logging/app_log.h"

#include <algorithm>

namespace morvado {

namespace {

class WatchedQuery : public std::enable_shared_from_this<WatchedQuery> {
 public:
  WatchedQuery(std::shared_ptr<DatabaseConnection> connection, SessionJob select, WatchResultHandler onResult,
               std::function<void(std::exception_ptr)> onError)
      : connection_(std::move(connection)),
        select_(std::move(select)),
        onResult_(std::move(onResult)),
        onError_(std::move(onError)) {}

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
  static Task<void> runUntilClean(std::shared_ptr<WatchedQuery> self) {
    do {
      self->dirty_ = false;
      StatementResult result;
      std::exception_ptr error;
      try {
        Task<StatementResult> running = self->connection_->run(self->select_);
        result = co_await std::move(running);
      } catch (...) {
        error = std::current_exception();
      }
      if (self->cancelled_) break;
      self->deliver(std::move(result), error);
    } while (self->dirty_ && !self->cancelled_);
    self->running_ = false;
  }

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
  SessionJob select_;
  WatchResultHandler onResult_;
  std::function<void(std::exception_ptr)> onError_;
  bool running_ = false;
  bool dirty_ = false;
  bool cancelled_ = false;
};

}  // namespace

Subscription watchStatement(std::shared_ptr<DatabaseConnection> connection, SessionJob select,
                            std::set<QString> tables, WatchResultHandler onResult,
                            std::function<void(std::exception_ptr)> onError) {
  auto query = std::make_shared<WatchedQuery>(connection, std::move(select), std::move(onResult), std::move(onError));
  auto updates = std::make_shared<Subscription>(connection->listenToTableUpdates(
      [weak = std::weak_ptr<WatchedQuery>(query), tables = std::move(tables)](const std::set<QString>& changed) {
        const bool reads = std::any_of(changed.begin(), changed.end(),
                                       [&tables](const QString& table) { return tables.count(table) > 0; });
        if (!reads) return;
        if (auto alive = weak.lock()) alive->request();
      }));
  query->request();
  return Subscription([query, updates] {
    query->cancel();
    updates->cancel();
  });
}

}  // namespace morvado
