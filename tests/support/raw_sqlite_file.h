// A file opened straight through the SQLite library, outside the app's layer,
// as another program would: for a test to look into a file or change it.
//
//   RawSqliteFile(file).exec(QStringLiteral("ALTER TABLE bills DROP COLUMN customer_phone"));
#pragma once

#include "core/database/sqlite/sqlite_api.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace morvado::testing {

class RawSqliteFile {
 public:
  explicit RawSqliteFile(const QString& path);
  ~RawSqliteFile();
  RawSqliteFile(const RawSqliteFile&) = delete;
  RawSqliteFile& operator=(const RawSqliteFile&) = delete;

  void exec(const QString& sql);
  std::int64_t integer(const QString& sql);
  QStringList texts(const QString& sql);
  QString text(const QString& sql) { return texts(sql).value(0); }

 private:
  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
};

}  // namespace morvado::testing
