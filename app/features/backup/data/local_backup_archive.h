// LocalBackupArchive: the register's full backup as one ZIP file (the database,
// the settings, a sales CSV, the item pictures and the branding files, with a
// manifest) and the restore from one.
//
//   LocalBackupArchive archive({.database = db, .databaseFile = file, .preferences = prefs, .tempDir = tmp});
//   co_await archive.buildZipFile(target, clock->now());
//   co_await archive.restoreFromZipFile(chosen, clock->now());
//   container.invalidate(appDatabaseProvider);   // the database was closed; the next reader opens the restored file
//
// The database goes into the archive as an SQLite snapshot, so a backup holds
// every committed sale. A restore checks the whole archive and the database in
// it before it touches the register, and swaps the database file in one rename.
// Failures are exceptions whose what() is the sentence for the user; an archive
// that is refused throws RestoreRefused.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace morvado {

class LocalBackupArchive {
 public:
  struct Register {
    std::shared_ptr<AppDatabase> database;
    QString databaseFile;  // its folder holds "item_images" and "branding"
    std::shared_ptr<Preferences> preferences;  // none: the archive carries no settings, a restore writes none
    QString tempDir;
    QStringList sqliteLibraries = defaultSqliteLibraryNames();
  };

  explicit LocalBackupArchive(Register place) : place_(std::move(place)) {}

  // Writes a complete archive to `target`, replacing a file there only once the archive is whole.
  Task<void> buildZipFile(QString target, QDateTime now) const;

  // Puts back the database, the pictures, the branding files and the settings of
  // the archive. The database is closed afterwards (the caller invalidates its
  // provider); a refused archive leaves everything as it was and the database open.
  Task<void> restoreFromZipFile(QString archive, QDateTime now) const;

  // "morvado_backup_yyyyMMdd_HHmmss.zip"
  static QString archiveName(const QDateTime& now);

  // Settings that stay with this register: keys, tokens and secrets are never
  // written into a backup nor taken from one.
  static bool carriesPreference(const QString& key);

 private:
  Task<void> buildIn(QString folder, QString target, QDateTime now) const;
  Task<void> restoreThrough(QString folder, QString archive, QDateTime now) const;

  Register place_;
};

}  // namespace morvado
