// BackupProgressMessage: how far a running backup is, in the snack bar from its
// start to its end: the step and the megabytes written, on a bar that fills, or
// a busy indicator while the size is not known yet (the database is being
// copied). A message that takes the bar's place meanwhile gives it back at the
// next tick; the owner's close puts it away for this backup.
//
//   BackupProgressMessage showing(context, clock, progress);   // lives as long as the backup runs
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/snack_bar.h"
#include "features/backup/data/local_backup_archive.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace morvado {

// The colour of a backup's or a restore's messages while it runs.
inline const QColor kBackupWorkingBlue{0x15, 0x65, 0xC0};

// "⬇ Creating full backup… copying the database", then "… writing the archive: 12 of 300 MB".
QString backupProgressText(const BackupProgress& progress);

class BackupProgressMessage {
 public:
  BackupProgressMessage(QPointer<QWidget> context, std::shared_ptr<Clock> clock, std::shared_ptr<BackupProgress> progress);
  ~BackupProgressMessage();
  BackupProgressMessage(const BackupProgressMessage&) = delete;
  BackupProgressMessage& operator=(const BackupProgressMessage&) = delete;

 private:
  void update();

  QPointer<QWidget> context_;
  std::shared_ptr<BackupProgress> progress_;
  QPointer<SnackBar> bar_;
  std::shared_ptr<bool> closedByOwner_ = std::make_shared<bool>(false);
  Subscription ticking_;
};

}  // namespace morvado
