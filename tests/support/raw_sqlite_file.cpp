/*
 * Opens a database file through SQLite's C functions and runs SQL on it, blocking until done. exec
 * takes a script of several statements and drops their rows, while integer and texts read the
 * first column of a single query. SQL that does not compile ends in std::runtime_error with
 * SQLite's message.
 */
#include "support/raw_sqlite_file.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace morvado::testing {

RawSqliteFile::RawSqliteFile(const QString& path) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
  // SQLite creates a missing file but not its folder.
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
    // One call compiles one statement and points tail at the rest: of "A; B", A runs first and
    // head then moves to " B".
    if (api_->prepareV3(db_, head, -1, 0, &statement, &tail) != SQLITE_OK) {
      throw std::runtime_error(api_->errmsg(db_));
    }
    // Only blanks or a comment were left, which compile to no statement.
    if (statement == nullptr) break;
    int stepped = SQLITE_ROW;
    while (stepped == SQLITE_ROW) stepped = api_->step(statement);
    // Finalized before the check, so a failed step leaves no open statement behind the exception.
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
  // No row gives -1, the same as a stored -1; an SQL NULL reads as 0.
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
    // An SQL NULL arrives as a null pointer and becomes an empty text, so the row still has its
    // entry.
    values << QString::fromUtf8(reinterpret_cast<const char*>(api_->columnText(statement, 0)));
  }
  api_->finalize(statement);
  return values;
}

}  // namespace morvado::testing
