// RawSqliteFile: a database file driven straight through the loaded SQLite
// functions, for the benchmarks that set our layers against the bare C API in
// the same run.
//
//   RawSqliteFile raw(folder.filePath(QStringLiteral("raw.sqlite")));
//   sqlite3_stmt* insert = raw.prepare("INSERT INTO categories (name) VALUES (?)");
//   raw.bindText(insert, 1, QStringLiteral("Tea"));
//   raw.stepAndReset(insert);
#pragma once

#include "core/database/sqlite/sqlite_api.h"
#include "core/database/sqlite/sqlite_library_names.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace morvado {

class RawSqliteFile {
 public:
  explicit RawSqliteFile(const QString& file) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
    check(api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
  }
  ~RawSqliteFile() {
    for (sqlite3_stmt* statement : prepared_) api_->finalize(statement);
    api_->closeV2(db_);
  }
  RawSqliteFile(const RawSqliteFile&) = delete;
  RawSqliteFile& operator=(const RawSqliteFile&) = delete;

  const SqliteApi& api() const { return *api_; }
  sqlite3* handle() const { return db_; }

  // Runs one statement once; a row it gives is ignored.
  void execute(const QByteArray& sql) const {
    sqlite3_stmt* statement = nullptr;
    check(api_->prepareV3(db_, sql.constData(), -1, 0, &statement, nullptr));
    const int code = api_->step(statement);
    api_->finalize(statement);
    if (code != SQLITE_ROW) check(code);
  }
  // Kept until the file closes.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(api_->prepareV3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    prepared_.push_back(statement);
    return statement;
  }
  void bindText(sqlite3_stmt* statement, int index, const QString& text) const {
    api_->bindText16(statement, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  }
  // A row it gives is ignored.
  void stepAndReset(sqlite3_stmt* statement) const {
    const int code = api_->step(statement);
    api_->reset(statement);
    if (code != SQLITE_ROW) check(code);
  }
  void check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_DONE) throw std::runtime_error(api_->errmsg(db_));
  }

 private:
  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> prepared_;
};

}  // namespace morvado
