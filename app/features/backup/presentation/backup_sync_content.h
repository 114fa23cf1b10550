// "Backup & Sync": the owner's panel for the local ZIP backup and restore, the
// choice between the Morvado cloud and Google Drive with their own backup and
// restore buttons, and the daily scheduled backup. Every action goes to the
// backup service or the scheduler; the panel only shows their state.
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/backup/php_cloud_service.h"
#include "core/services/cloud/auth_service.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/backup/data/backup_destination.h"
#include "features/backup/presentation/backup_service.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace morvado {

class ChoiceButton;
class CloudAccountAvatar;
class SwitchTile;

// The loaders and actions are static coroutines that take the panel as a QPointer instead of using
// this. A QPointer turns null when its widget is deleted, so code resuming after a wait can tell
// that the panel has closed. Test self again after each co_await before touching a member.
class BackupSyncContent : public QWidget {
  Q_OBJECT

 public:
  explicit BackupSyncContent(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* downloadButton() const { return download_; }
  QPushButton* restoreFileButton() const { return restoreFile_; }
  ChoiceButton* makerChoice() const { return makerChoice_; }
  ChoiceButton* driveChoice() const { return driveChoice_; }
  // Defined out of line because there is no single member to return: the maker and drive panels
  // each have their own backup and restore button.
  QPushButton* backupNowButton() const;
  QPushButton* cloudRestoreButton() const;
  QPushButton* signInButton() const { return signIn_; }
  QPushButton* runScheduledButton() const { return runScheduled_; }
  SwitchTile* dailySwitch() const { return daily_; }
  QLabel* lastScheduledLabel() const { return lastScheduled_; }
  QLabel* cloudInfoLabel() const { return cloudInfo_; }
  QLabel* driveInfoLabel() const { return driveInfo_; }
  QPushButton* companyLine() const { return companyLine_; }
  QLineEdit* companyIdField() const { return companyField_; }
  QLineEdit* accountKeyField() const { return keyField_; }
  QLabel* accountKeyState() const { return keyState_; }
  QPushButton* saveCloudAccountButton() const { return saveAccount_; }
  QLabel* accountNameLabel() const { return accountName_; }
  CloudAccountAvatar* accountAvatar() const { return avatar_; }

 private:
  // What the panel currently displays, gathered in one value. The defaults hold until something is
  // loaded: drive as destination, daily backup off, and no dates or backup details known.
  struct Shown {
    BackupDestination destination = BackupDestination::drive;
    bool dailyOn = false;
    std::optional<QDateTime> lastScheduled;
    bool choosing = false;
    bool savingSwitch = false;
    // Empty means there are no details to show. The separate loading flag tells a request still
    // running from one that brought nothing back, so the two have to be kept in step.
    std::optional<DriveBackupInfo> driveInfo;
    bool driveLoading = false;
    std::optional<CloudBackupInfo> cloudInfo;
    bool cloudLoading = false;
  };

  QWidget* buildLocalCard();
  QWidget* buildAccountCard();
  QWidget* buildCloudCard();
  QWidget* buildMakerPanel();
  QWidget* buildDrivePanel();
  void refresh();
  void showCloudUser(const std::optional<CloudUser>& user);
  bool destinationReady() const;

  static Task<void> loadCompanyId(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> loadAccountKeyState(QPointer<BackupSyncContent> self, ProviderContainer* container);
  // Company and key are taken by value so that the coroutine keeps its own copies. A reference to
  // the caller's text could dangle once the coroutine is suspended.
  static Task<void> saveCloudAccount(QPointer<BackupSyncContent> self, ProviderContainer* container, QString company,
                                     QString key);
  void showCompany(const QString& company);
  static Task<void> loadSchedulerState(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> loadDriveInfo(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> loadCloudInfo(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> selectCloudChoice(QPointer<BackupSyncContent> self, ProviderContainer* container,
                                      BackupDestination destination);
  static Task<void> toggleDaily(QPointer<BackupSyncContent> self, ProviderContainer* container, bool on);
  static Task<void> backUpNow(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> runScheduledNow(QPointer<BackupSyncContent> self, ProviderContainer* container);
  static Task<void> refreshLastScheduled(QPointer<BackupSyncContent> self, ProviderContainer* container);

  // Held by reference, so the container has to outlive the panel. The static tasks receive it as a
  // plain pointer, which, unlike self, does not turn null when its object goes away.
  ProviderContainer& container_;
  Shown shown_;
  Subscription accountWatch_;
  Subscription cloudUserWatch_;
  Subscription languageWatch_;
  QString companyId_;

  // The widget pointers from here down have no initial value. The constructor has to assign each
  // one before anything reads it, including an accessor or a refresh.
  QPushButton* download_;
  QPushButton* restoreFile_;
  CloudAccountAvatar* avatar_;
  QLabel* accountName_;
  QPushButton* companyLine_;
  QLineEdit* companyField_;
  QLineEdit* keyField_;
  QLabel* keyState_;
  QPushButton* saveAccount_;
  ChoiceButton* makerChoice_;
  ChoiceButton* driveChoice_;
  // A stacked widget shows one page at a time while the others continue to exist, so widgets on
  // the hidden page can still be updated.
  QStackedWidget* destinationPanels_;
  QLabel* cloudInfo_;
  QPushButton* makerBackup_;
  QPushButton* makerRestore_;
  QLabel* driveTitle_;
  QLabel* driveInfo_;
  QPushButton* signIn_;
  QPushButton* signOut_;
  QPushButton* driveBackup_;
  QPushButton* driveRestore_;
  SwitchTile* daily_;
  QLabel* lastScheduled_;
  QPushButton* runScheduled_;
};

}  // namespace morvado
