/*
 * Backs the database tests with a row count and with two trace callbacks, one that collects
 * statements and one that stops the thread running a chosen statement. Each callback copies the
 * shared_ptr to its state, so it stays valid inside a connection even after the StatementLog or
 * WorkerHold that made it is gone. A trace has to be set before the connection moves into its
 * AppDatabase.
 */
#include "database/database_fixture.h"

#include <QDir>

#include <stdexcept>

namespace morvado::testing {

Task<std::int64_t> countRows(std::shared_ptr<AppDatabase> db, QString table) {
  const CustomSelect query = db->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM ") + table);
  Task<std::vector<QueryRow>> counting = query.get();
  const std::vector<QueryRow> rows = co_await std::move(counting);
  co_return rows.front().read<std::int64_t>(QStringLiteral("c"));
}

std::function<void(const QString&)> StatementLog::recorder() {
  return [shared = shared_](const QString& statement) {
    std::lock_guard lock(shared->mutex);
    shared->statements << statement;
  };
}

QStringList StatementLog::statements() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->statements;
}

std::function<void(const QString&)> WorkerHold::recorder() {
  return [shared = shared_](const QString& statement) {
    if (statement != shared->marker) return;
    std::unique_lock lock(shared->mutex);
    shared->reached = true;
    // The wait gives up the mutex while it sleeps, so reached() and release() can take it. If
    // release() came first, the predicate is already true and the statement passes at once.
    shared->released.wait(lock, [&shared] { return shared->open; });
  };
}

bool WorkerHold::reached() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->reached;
}

void WorkerHold::release() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->open = true;
  }
  shared_->released.notify_all();
}

QString DatabaseTest::databaseFile() const {
  return QDir(folder.paths().documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
}

std::shared_ptr<AppDatabase> DatabaseTest::openDatabase(std::function<void(const QString&)> trace) const {
  LazyConnection connection = openConnection(folder.paths());
  connection.statementTrace = std::move(trace);
  return std::make_shared<AppDatabase>(std::move(connection));
}

}  // namespace morvado::testing
