// Copies of the register's database, made and put back only through SQLite
// (the WAL holds the last commits, so a plain file copy could miss them).
// A copy is written under a temporary name and renamed once it is whole and
// on disk, so a backup cut short never looks like a finished one.
//
//   co_await backupDatabase(database, snapshotPath);
//   QString kept = co_await restoreDatabase(database, databaseFile, chosen, clock->now());
//   container.invalidate(appDatabaseProvider);   // the next reader opens the restored file
//
// Failures are exceptions whose what() is the sentence for the user.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace morvado {

// The chosen file is no whole Morvado database this build can open.
class RestoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a consistent copy of the database to `target`, replacing a file there
// only once the copy is complete.
Task<void> backupDatabase(std::shared_ptr<AppDatabase> database, QString target);

// Throws RestoreRefused unless `file` opens as an SQLite database that passes
// `PRAGMA integrity_check`, holds the register's tables and is of a schema
// version this build opens. Reads only.
Task<void> checkRestorable(QString file, QStringList sqliteLibraries);

// Checks `source`, copies it beside `databaseFile`, closes `database` and puts
// the copy in its place. The replaced file stays beside it as
// "<name>.before_restore_yyyyMMdd_HHmmss" and its path is given back. A refused
// file changes nothing; the database stays open then.
Task<QString> restoreDatabase(std::shared_ptr<AppDatabase> database, QString databaseFile, QString source,
                              QDateTime now, QStringList sqliteLibraries = defaultSqliteLibraryNames());

}  // namespace morvado
