#include "features/backup/data/cloud_backup.h"

#include "core/services/backup/database_backup.h"
#include "core/utils/background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace morvado {

namespace {

[[noreturn]] void failCloudBackup(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

QString cloudStamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

}  // namespace

Task<void> CloudBackup::backUpTo(BackupDestination destination) const {
  const QString databaseFile = place_.databaseFile;
  const bool present = co_await runInBackground([databaseFile] { return QFileInfo(databaseFile).isFile(); });
  if (!present) failCloudBackup(QStringLiteral("Database not found"));
  const QString snapshot = QDir(place_.tempDir).filePath(QStringLiteral("morvado_upload_%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch()));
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
  co_await runInBackground([snapshot] { QFile::remove(snapshot); });
  if (failure) std::rethrow_exception(failure);
}

Task<DriveBackupFile> CloudBackup::newestDriveBackup() const {
  const std::optional<DriveBackupFile> newest = co_await place_.drive->newestBackup();
  if (!newest) failCloudBackup(QStringLiteral("No backup found in Google Drive → Morvado Backups/morvado_backup.sqlite"));
  co_return *newest;
}

Task<void> CloudBackup::restoreFromDrive(DriveBackupFile file, QDateTime now) const {
  const QByteArray bytes = co_await place_.drive->download(file.id);
  co_await restoreFromBytes(bytes, QStringLiteral("drive_restore_") + cloudStamp(now) + QStringLiteral(".sqlite"), now);
}

Task<void> CloudBackup::restoreFromMaker(QDateTime now) const {
  const QByteArray bytes = co_await place_.maker->downloadLatestBackup();
  co_await restoreFromBytes(bytes, QStringLiteral("morvado_restore_") + cloudStamp(now) + QStringLiteral(".sqlite"), now);
}

Task<void> CloudBackup::restoreFromBytes(QByteArray bytes, QString temporaryName, QDateTime now) const {
  if (!looksLikeSqliteFile(bytes)) failCloudBackup(QStringLiteral("Downloaded data is not a valid SQLite backup file."));
  const QString temporary = QDir(place_.tempDir).filePath(temporaryName);
  co_await runInBackground([temporary, bytes] {
    QDir().mkpath(QFileInfo(temporary).absolutePath());
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
      failCloudBackup(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(temporary)));
    }
  });
  std::exception_ptr failure;
  try {
    co_await restoreDatabase(place_.database, place_.databaseFile, temporary, now, place_.sqliteLibraries);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await runInBackground([temporary] { QFile::remove(temporary); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace morvado
