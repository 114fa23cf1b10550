#include "core/database/watch_query.h"

#include "core/logging/app_log.h"

namespace morvado {

namespace {

class WatchedQuery : public std::enable_shared_from_this<WatchedQuery> {
 public:
  WatchedQuery(std::shared_ptr<DatabaseConnection> connection, SqlStatement statement,
               Stream<std::vector<QueryRow>>::OnData onData, Stream<std::vector<QueryRow>>::OnError onError)
      : connection_(std::move(connection)),
        statement_(std::move(statement)),
        onData_(std::move(onData)),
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
        SessionJob select = [statement = self->statement_](SqliteSession& session) {
          return session.run(statement.sql, statement.arguments);
        };
        Task<StatementResult> running = self->connection_->run(std::move(select));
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
        onData_(result.rows);
        return;
      }
    } catch (...) {
      error = std::current_exception();  // a listener or a row mapping failed
    }
    try {
      onError_(error);
    } catch (...) {
      AppLog::e(QStringLiteral("A watch query listener failed on an error"), std::current_exception());
    }
  }

  std::shared_ptr<DatabaseConnection> connection_;
  SqlStatement statement_;
  Stream<std::vector<QueryRow>>::OnData onData_;
  Stream<std::vector<QueryRow>>::OnError onError_;
  bool running_ = false;
  bool dirty_ = false;
  bool cancelled_ = false;
};

}  // namespace

Stream<std::vector<QueryRow>> watchQuery(std::shared_ptr<DatabaseConnection> connection, SqlStatement statement,
                                         std::set<QString> tables) {
  return Stream<std::vector<QueryRow>>(
      [connection, statement, tables](Stream<std::vector<QueryRow>>::OnData onData,
                                      Stream<std::vector<QueryRow>>::OnError onError) {
        auto query = std::make_shared<WatchedQuery>(connection, statement, std::move(onData), std::move(onError));
        const int id = connection->watchers().add(
            tables, [weak = std::weak_ptr<WatchedQuery>(query)] {
              if (auto alive = weak.lock()) alive->request();
            });
        query->request();
        return Subscription([connection, query, id] {
          query->cancel();
          connection->watchers().remove(id);
        });
      });
}

}  // namespace morvado
