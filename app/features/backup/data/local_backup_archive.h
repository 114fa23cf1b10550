// LocalBackupArchive: the register's full backup as one ZIP file (the database,
// the settings, a sales CSV, the item pictures and the branding files, with a
// manifest) and the restore from one.
//
//   LocalBackupArchive archive({.database = db, .databaseFile = file, .preferences = prefs, .tempDir = tmp});
//   co_await archive.buildZipFile(target, clock->now(), progress);
//   co_await archive.restoreFromZipFile(chosen, clock->now());
//   container.invalidate(appDatabaseProvider);   // the database was closed; the next reader opens the restored file
//
// The database goes into the archive as an SQLite snapshot, so a backup holds
// every committed sale; the sales CSV is read from that snapshot row by row into
// the archive, so memory stays bounded however many bills there are. A restore
// checks the whole archive and the database in it before it touches the
// register, unpacks only what a backup writes, within the disk's free space and
// with pictures bounded against their packed size, and puts the database, the
// pictures, the branding and the settings in place as one step (RegisterRestore).
// Failures are exceptions whose what() is the sentence for the user; an archive
// that is refused throws RestoreRefused.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/app_paths.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace morvado {

// How far a backup is, written by the worker that builds it and read by the screen that shows it.
struct BackupProgress {
  enum class Step { snapshot, archive, done };
  std::atomic<Step> step{Step::snapshot};
  std::atomic<qint64> bytesDone{0};
  std::atomic<qint64> bytesTotal{0};  // 0 while unknown
};

class LocalBackupArchive {
 public:
  struct Register {
    std::shared_ptr<AppDatabase> database;
    QString databaseFile;  // its folder holds "item_images" and "branding"
    std::shared_ptr<Preferences> preferences;  // none: the archive carries no settings, a restore writes none
    QString tempDir;
    QStringList sqliteLibraries = defaultSqliteLibraryNames();
    // The bytes free on the disk of a folder; empty: the disk's own count.
    std::function<qint64(const QString& folder)> freeDiskSpace{};
  };

  explicit LocalBackupArchive(Register place) : place_(std::move(place)) {}

  // Writes a complete archive to `target`, replacing a file there only once the archive is whole.
  Task<void> buildZipFile(QString target, QDateTime now, std::shared_ptr<BackupProgress> progress = {}) const;

  // Puts back the database, the pictures, the branding files and the settings of
  // the archive. The database is closed afterwards (the caller invalidates its
  // provider); a refused archive leaves everything as it was and the database open.
  Task<void> restoreFromZipFile(QString archive, QDateTime now) const;

  // "morvado_backup_yyyyMMdd_HHmmss.zip"
  static QString archiveName(const QDateTime& now);

  // Settings that stay with this register: service addresses, the waiter
  // pairing, device identities, keys, tokens and secrets are never written into
  // a backup nor taken from one.
  static bool carriesPreference(const QString& key);

  // What backups killed before they ended left, as the register's start removes
  // it: working folders in the temporary folder and unfinished archives
  // (".part"), in Downloads, in the documents folder and wherever the owner
  // chose to save one (each working folder names the archive it was writing).
  static void removeLeftovers(const AppPaths& paths);

 private:
  Register place_;
};

}  // namespace morvado
