// BackupScheduler: the daily backup to one cloud destination. Its settings
// live in the preferences; the shell asks once per start, 8 s after its first
// frame, whether a backup is due (23 whole hours since the destination's last
// scheduled one) and runs it silently.
//
//   auto scheduler = container.read(backupSchedulerProvider);
//   co_await scheduler->setDailyEnabled(true);
//   co_await scheduler->checkAndRunIfDue();                   // never throws, shows nothing
//   co_await scheduler->runNow(BackupDestination::drive, withMessages);   // records the time on success
#pragma once

#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/backup/data/backup_destination.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace morvado {

class BackupScheduler {
 public:
  using BackUp = std::function<Task<void>(BackupDestination)>;

  // `silentBackUp` runs one backup without a message; a failure is thrown.
  BackupScheduler(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock, BackUp silentBackUp);
  virtual ~BackupScheduler() = default;

  Task<bool> isDailyEnabled() const;
  Task<void> setDailyEnabled(bool enabled) const;
  Task<BackupDestination> getCloudChoice() const;
  Task<void> setCloudChoice(BackupDestination destination) const;
  Task<std::optional<QDateTime>> getLastAutoTime(BackupDestination destination) const;

  // Runs `backUp` (the one with messages) and records the time; a failure is passed on, unrecorded.
  Task<void> runNow(BackupDestination destination, BackUp backUp) const;
  virtual Task<void> checkAndRunIfDue() const;

  // Due with no last time, or 23 whole hours or more after it; a last time in the future never is.
  static bool isDue(const std::optional<QDateTime>& last, const QDateTime& now);

 private:
  Task<void> ensureMigrated() const;
  Task<void> recordTime(BackupDestination destination) const;

  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  BackUp silentBackUp_;
};


}  // namespace morvado
