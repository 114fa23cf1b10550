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

RawSqliteFile::RawSqliteFile(const QString& path) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (api_->openV2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    throw std::runtime_error("cannot open " + path.toStdString());
  }
}

RawSqliteFile::~RawSqliteFile() { api_->closeV2(db_); }

void RawSqliteFile::exec(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  const char* head = text.constData();
  while (*head) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (api_->prepareV3(db_, head, -1, 0, &statement, &tail) != SQLITE_OK) {
      throw std::runtime_error(api_->errmsg(db_));
    }
    if (statement == nullptr) break;
    int stepped = SQLITE_ROW;
    while (stepped == SQLITE_ROW) stepped = api_->step(statement);
    api_->finalize(statement);
    if (stepped != SQLITE_DONE) throw std::runtime_error(api_->errmsg(db_));
    head = tail;
  }
}

std::int64_t RawSqliteFile::integer(const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  if (api_->prepareV3(db_, sql.toUtf8().constData(), -1, 0, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(api_->errmsg(db_));
  }
  const std::int64_t value = api_->step(statement) == SQLITE_ROW ? api_->columnInt64(statement, 0) : -1;
  api_->finalize(statement);
  return value;
}

QStringList RawSqliteFile::texts(const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  if (api_->prepareV3(db_, sql.toUtf8().constData(), -1, 0, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(api_->errmsg(db_));
  }
  QStringList values;
  while (api_->step(statement) == SQLITE_ROW) {
    values << QString::fromUtf8(reinterpret_cast<const char*>(api_->columnText(statement, 0)));
  }
  api_->finalize(statement);
  return values;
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
