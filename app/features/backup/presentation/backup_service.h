// BackupService: the one place where the register is backed up and restored,
// with what the owner sees: a blue message while work runs, green on success,
// red on failure ("Backup failed: …"). Three destinations: a ZIP in the
// Downloads folder (or any file picked to restore), Google Drive and the
// maker's backup service. Every restore asks first, replaces the database,
// invalidates `appDatabaseProvider` and asks for a restart.
//
//   auto backups = container.read(backupServiceProvider);
//   spawn(backups->createBackup(QPointer<QWidget>(button)));
//
// Only one backup or restore runs at a time, and none while an update installs
// (`databaseFileTurnsProvider`); one asked for meanwhile is turned down with a message.
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/services/database_file_turns.h"
#include "core/services/backup/google_account.h"
#include "core/services/backup/google_drive_backup.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/utils/task.h"
#include "features/backup/data/backup_destination.h"
#include "features/backup/data/backup_scheduler.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace morvado {

class CloudBackup;
class LocalBackupArchive;

struct DriveBackupInfo {
  QString time;
  QString size;

  bool operator==(const DriveBackupInfo&) const = default;
};

class BackupService {
 public:
  explicit BackupService(ProviderContainer* container) : container_(container) {}
  virtual ~BackupService() = default;

  // A null context shows nothing.
  Task<bool> createBackup(QPointer<QWidget> context);
  Task<void> restoreBackup(QPointer<QWidget> context);
  // The restore of a picked file: a ".zip" (any case) as a backup archive, anything else as a bare database.
  Task<void> restorePickedFile(QString path);

  virtual Task<void> backupToDrive(QPointer<QWidget> context, bool silent);
  Task<void> restoreFromDrive(QPointer<QWidget> context);
  Task<std::optional<DriveBackupInfo>> getDriveBackupInfo();
  Task<std::optional<GoogleAccount>> signInToGoogle(QPointer<QWidget> context);
  void signOutGoogle();

  virtual Task<void> backupToAccountCloud(QPointer<QWidget> context, bool silent);
  Task<void> restoreFromAccountCloud(QPointer<QWidget> context);
  Task<std::optional<CloudBackupInfo>> getAccountCloudBackupInfo();

  Task<void> backUpTo(BackupDestination destination, QPointer<QWidget> context, bool silent);

  bool busy() const;

 private:
  Task<bool> confirmRestore(QPointer<QWidget> context, QString text);
  Task<void> restoreFromSource(QPointer<QWidget> context, QString confirmText, QString working,
                               std::function<Task<void>()> restore, QString done, QString failedPrefix);
  // None, with a message unless silent, while another backup, restore or update runs.
  std::optional<DatabaseFileTurns::Turn> takeTurn(QPointer<QWidget> context, bool silent);
  // The signed-in account, or the one a silent sign-in brings back; none when neither.
  Task<std::optional<GoogleAccount>> googleAccount();

  LocalBackupArchive archive() const;
  CloudBackup cloud() const;
  QString databaseFile() const;

  ProviderContainer* container_;
};

extern const Provider<std::shared_ptr<BackupService>> backupServiceProvider;

std::shared_ptr<GoogleDriveBackup> googleDriveBackupOf(ProviderContainer& container);

// The daily backup runs through the backup service, silently.
extern const Provider<std::shared_ptr<BackupScheduler>> backupSchedulerProvider;

}  // namespace morvado
