/*
 * Copies the bare database to one of two cloud destinations and puts a downloaded copy in place of
 * the live file. A backup takes a snapshot into a working folder, uploads it and gives the folder
 * up. Both restores download the bytes and share one path: check the beginning, stage the file,
 * check the staged database, commit. File work runs in the background, and failures are passed on
 * after the clean-up.
 */
#include "features/backup/data/cloud_backup.h"

#include "core/services/backup/database_backup.h"
#include "core/utils/background.h"
#include "core/utils/working_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace morvado {

namespace {

[[noreturn]] void failCloudBackup(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

}  // namespace

Task<void> CloudBackup::backUpTo(BackupDestination destination) const {
  const QString databaseFile = place_.databaseFile;
  const QString tempDir = place_.tempDir;
  std::shared_ptr<WorkingFolder> folder = co_await runInBackground([databaseFile, tempDir] {
    if (!QFileInfo(databaseFile).isFile()) failCloudBackup(QStringLiteral("Database not found"));
    return std::make_shared<WorkingFolder>(tempDir, QStringLiteral("morvado_upload_"), QDateTime::currentMSecsSinceEpoch());
  });
  const QString snapshot = QDir(folder->path()).filePath(QString::fromLatin1(kDriveBackupFileName));
  // A coroutine cannot await inside a catch block, so the exception is kept, the folder is
  // released, and the failure is thrown again at the end.
  std::exception_ptr failure;
  try {
    co_await backupDatabase(place_.database, snapshot);
    if (destination == BackupDestination::php) {
      co_await place_.maker->uploadBackupFile(snapshot);
    } else {
      const QByteArray bytes = co_await runInBackground([snapshot] {
        QFile file(snapshot);
        if (!file.open(QIODevice::ReadOnly)) failCloudBackup(QStringLiteral("Database not found"));
        return file.readAll();
      });
      co_await place_.drive->upload(bytes);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Moving the folder into the task drops this function's reference on the background thread,
  // after success and failure alike.
  co_await runInBackground([folder = std::move(folder)]() mutable { folder.reset(); });
  if (failure) std::rethrow_exception(failure);
}

Task<DriveBackupFile> CloudBackup::newestDriveBackup() const {
  const std::optional<DriveBackupFile> newest = co_await place_.drive->newestBackup();
  if (!newest) failCloudBackup(QStringLiteral("No backup found in Google Drive → Morvado Backups/morvado_backup.sqlite"));
  co_return *newest;
}

Task<void> CloudBackup::restoreFromDrive(DriveBackupFile file, QDateTime now) const {
  const QByteArray bytes = co_await place_.drive->download(file.id);
  co_await restoreFromBytes(bytes, now);
}

Task<void> CloudBackup::restoreFromMaker(QDateTime now) const {
  const QByteArray bytes = co_await place_.maker->downloadLatestBackup();
  co_await restoreFromBytes(bytes, now);
}

Task<void> CloudBackup::restoreFromBytes(QByteArray bytes, QDateTime now) const {
  // Checked before the restore begins, so an error page sent instead of a database fails with
  // nothing staged.
  if (!looksLikeSqliteFile(bytes)) failCloudBackup(QStringLiteral("Downloaded data is not a valid SQLite backup file."));
  RegisterRestore restore({.databaseFile = place_.databaseFile, .sqliteLibraries = place_.sqliteLibraries}, now);
  std::exception_ptr failure;
  try {
    // No folders and no settings: this restore replaces the database alone.
    co_await restore.begin({}, false);
    const QString staged = restore.stagedDatabase();
    co_await runInBackground([staged, bytes] {
      QFile file(staged);
      // A short write or a failed flush, as on a full disk, must stop here, before the staged file
      // is checked and committed.
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        failCloudBackup(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(staged)));
      }
    });
    co_await restore.checkStagedDatabase();
    co_await restore.commit(place_.database);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Abandoned after a failure at whichever step, then the first failure goes on to the caller.
    co_await restore.abandon();
    std::rethrow_exception(failure);
  }
}

}  // namespace morvado
