// Copies of the register's database, made and put back only through SQLite
// (the WAL holds the last commits, so a plain file copy could miss them).
// A copy is written under a temporary name and renamed once it is whole and
// on disk, so a backup cut short never looks like a finished one.
//
//   co_await backupDatabase(database, snapshotPath);
//   QString kept = co_await restoreDatabase(database, databaseFile, chosen, clock->now());
//   container.invalidate(appDatabaseProvider);   // the next reader opens the restored file
//
// A restore of more than the database (a backup archive's pictures, branding
// and settings) goes through RegisterRestore, which puts everything in place as
// one step. Failures are exceptions whose what() is the sentence for the user.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/preferences.h"
#include "core/utils/replacement_journal.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morvado {

// The chosen file is no whole Morvado database this build can open.
class RestoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a consistent copy of the database to `target`, replacing a file there
// only once the copy is complete. It is read on the reading connection, so the
// register's writes go on while it runs (and are not in the copy).
Task<void> backupDatabase(std::shared_ptr<AppDatabase> database, QString target);

// Throws RestoreRefused unless `file` opens as an SQLite database that passes
// `PRAGMA integrity_check`, is of a schema version this build opens and has
// every table and column of that version. Reads only.
Task<void> checkRestorable(QString file, QStringList sqliteLibraries);

// What a restore puts in place of the register's own: the database, and from a
// backup archive the picture and branding folders beside it and the settings.
// Each is staged beside what it replaces ("<name>.restoring"), then all are put
// in place at once (ReplacementJournal); a restore killed before that leaves
// the register as it was, one killed after it is completed by the next start.
//
//   RegisterRestore restore({.databaseFile = file, .preferences = prefs}, clock->now());
//   co_await restore.begin({QStringLiteral("item_images")}, true);
//   ... write restore.stagedDatabase() and restore.stagedFolder("item_images") ...
//   co_await restore.checkStagedDatabase();
//   co_await restore.stageSettings(values);
//   co_await restore.commit(database);            // or abandon(): nothing changed
class RegisterRestore {
 public:
  struct Register {
    QString databaseFile;  // its folder holds the picture and branding folders
    std::shared_ptr<Preferences> preferences{};  // none: the settings stay as they are
    QStringList sqliteLibraries = defaultSqliteLibraryNames();
  };

  RegisterRestore(Register place, QDateTime now);

  QString stagedDatabase() const;
  // The staged tree of a folder beside the database ("item_images").
  QString stagedFolder(const QString& name) const;

  // Names what is replaced: the database, the `folders`, the settings when `settings` (and there are preferences).
  Task<void> begin(QStringList folders, bool settings);
  // A bare database file chosen to restore, copied in through SQLite (its own WAL with it).
  Task<void> stageDatabaseFrom(QString file);
  // The staged database, checked whole and brought to this build's schema version: refused unless it is a whole
  // register database (every table and column of its version) and its upgrade succeeds.
  Task<void> checkStagedDatabase();
  // The register's settings with these values in place of theirs.
  Task<void> stageSettings(std::vector<std::pair<QString, Preferences::Value>> values);
  // Closes the database and puts everything staged in place; gives the name the replaced database keeps.
  Task<QString> commit(std::shared_ptr<AppDatabase> database);
  // Removes what was staged; the register stays as it was.
  Task<void> abandon();

 private:
  Register place_;
  QString kept_;
  std::shared_ptr<ReplacementJournal> journal_;
  std::vector<Replacement> replacements_;
  std::optional<std::map<QString, Preferences::Value>> settings_;
};

// Checks `source`, copies it beside `databaseFile`, closes `database` and puts
// the copy in its place. The replaced file stays beside it as
// "<name>.before_restore_yyyyMMdd_HHmmss" and its path is given back. A refused
// file changes nothing; the database stays open then.
Task<QString> restoreDatabase(std::shared_ptr<AppDatabase> database, QString databaseFile, QString source,
                              QDateTime now, QStringList sqliteLibraries = defaultSqliteLibraryNames());

}  // namespace morvado
