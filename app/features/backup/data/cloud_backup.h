// CloudBackup: the bare database file to and from Google Drive and the maker's
// backup service. What goes up is an SQLite snapshot of the live database (the
// WAL holds the last commits, so the file on disk alone could miss sales); what
// comes down is checked as a whole register database before it replaces the
// live one, which it does in one rename.
//
//   CloudBackup cloud({.database = db, .databaseFile = file, .tempDir = tmp, .drive = drive, .maker = maker});
//   co_await cloud.backUpTo(BackupDestination::drive);
//   co_await cloud.restoreFromDrive(clock->now());      // then invalidate appDatabaseProvider
#pragma once

#include "core/database/app_database.h"
#include "core/services/backup/google_drive_backup.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/utils/task.h"
#include "features/backup/data/backup_destination.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace morvado {

class CloudBackup {
 public:
  struct Register {
    std::shared_ptr<AppDatabase> database;
    QString databaseFile;
    QString tempDir;
    std::shared_ptr<const GoogleDriveBackup> drive;
    std::shared_ptr<const PhpCloudService> maker;
    QStringList sqliteLibraries = defaultSqliteLibraryNames();
  };

  explicit CloudBackup(Register place) : place_(std::move(place)) {}

  Task<void> backUpTo(BackupDestination destination) const;

  // The newest Drive backup; fails with "No backup found in Google Drive → …" when there is none.
  Task<DriveBackupFile> newestDriveBackup() const;
  Task<void> restoreFromDrive(DriveBackupFile file, QDateTime now) const;
  Task<void> restoreFromMaker(QDateTime now) const;

  // Puts database bytes in place of the live file: "Downloaded data is not a valid SQLite backup file."
  // unless they begin as a database does; refused unless they open as a whole register database.
  Task<void> restoreFromBytes(QByteArray bytes, QDateTime now) const;

 private:
  Register place_;
};

}  // namespace morvado
