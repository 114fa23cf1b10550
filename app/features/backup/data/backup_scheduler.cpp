/*
 * Decides whether the daily backup is due and runs it through the function handed in, keeping the
 * switch, the chosen destination and a last time per destination in the preferences. The getters
 * first carry settings under earlier keys over to the present ones, once, marked by a flag. The
 * check then goes from the switch to the destination to its last time, backs up and records the
 * time. A time is recorded after a backup that succeeded, so a failed one is tried again at the
 * next check.
 */
#include "features/backup/data/backup_scheduler.h"

#include "core/logging/app_log.h"

namespace morvado {

namespace {

const QString kDailyEnabledKey = QStringLiteral("backup_daily_enabled");
const QString kCloudChoiceKey = QStringLiteral("backup_cloud_choice");
const QString kLastDriveKey = QStringLiteral("backup_last_drive_epoch");
const QString kLastMakerKey = QStringLiteral("backup_last_morvado_epoch");
const QString kMigratedKey = QStringLiteral("backup_prefs_migrated_v3");

// Each destination has its own last time, so a backup to one does not put off the first one to the
// other.
const QString& lastTimeKey(BackupDestination destination) {
  return destination == BackupDestination::php ? kLastMakerKey : kLastDriveKey;
}

// An older file may hold a key under another type; it then counts as missing.
template <class T>
std::optional<T> storedOrNone(const Preferences& preferences, const QString& key) {
  try {
    return preferences.get<T>(key);
  } catch (const PreferenceTypeError&) {
    return std::nullopt;
  }
}

}  // namespace

BackupScheduler::BackupScheduler(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock,
                                 BackUp silentBackUp)
    : preferences_(std::move(preferences)), clock_(std::move(clock)), silentBackUp_(std::move(silentBackUp)) {}

Task<void> BackupScheduler::ensureMigrated() const {
  co_await preferences_->load();
  // Settings already carried over are left alone, or the earlier keys would overwrite later
  // choices.
  if (storedOrNone<bool>(*preferences_, kMigratedKey).value_or(false)) co_return;
  const std::optional<bool> enabled = storedOrNone<bool>(*preferences_, kDailyEnabledKey);
  // Without the daily switch the two separate switches decide: either one turns the daily backup
  // on, and with both on the maker's service wins.
  if (!enabled) {
    const bool maker = storedOrNone<bool>(*preferences_, QStringLiteral("backup_morvado_auto_enabled")).value_or(false);
    const bool drive = storedOrNone<bool>(*preferences_, QStringLiteral("backup_drive_auto_enabled")).value_or(false);
    if (maker || drive) {
      co_await preferences_->setBool(kDailyEnabledKey, true);
      co_await preferences_->setString(kCloudChoiceKey, maker ? QStringLiteral("php") : QStringLiteral("drive"));
    }
  } else {
    co_await preferences_->setBool(kDailyEnabledKey, *enabled);
    const QString destination =
        storedOrNone<QString>(*preferences_, QStringLiteral("backup_daily_destination")).value_or(QStringLiteral("drive"));
    co_await preferences_->setString(kCloudChoiceKey, destination);
    // The single earlier time goes to the key of the destination in use then, so the carry-over
    // alone does not make a backup due.
    if (auto last = storedOrNone<qint64>(*preferences_, QStringLiteral("backup_last_auto_epoch"))) {
      co_await preferences_->setInt(lastTimeKey(backupDestinationNamed(destination)), *last);
    }
  }
  // Set last: if a write before it throws, the flag stays unset and the next call goes through the
  // settings again.
  co_await preferences_->setBool(kMigratedKey, true);
}

Task<bool> BackupScheduler::isDailyEnabled() const {
  co_await ensureMigrated();
  co_return storedOrNone<bool>(*preferences_, kDailyEnabledKey).value_or(false);
}

Task<void> BackupScheduler::setDailyEnabled(bool enabled) const {
  co_await preferences_->load();
  co_await preferences_->setBool(kDailyEnabledKey, enabled);
}

Task<BackupDestination> BackupScheduler::getCloudChoice() const {
  co_await ensureMigrated();
  co_return backupDestinationNamed(storedOrNone<QString>(*preferences_, kCloudChoiceKey).value_or(QStringLiteral("drive")));
}

Task<void> BackupScheduler::setCloudChoice(BackupDestination destination) const {
  co_await preferences_->load();
  co_await preferences_->setString(kCloudChoiceKey, backupDestinationName(destination));
}

Task<std::optional<QDateTime>> BackupScheduler::getLastAutoTime(BackupDestination destination) const {
  co_await ensureMigrated();
  const std::optional<qint64> millis = storedOrNone<qint64>(*preferences_, lastTimeKey(destination));
  if (!millis) co_return std::nullopt;
  co_return QDateTime::fromMSecsSinceEpoch(*millis).toLocalTime();
}

Task<void> BackupScheduler::recordTime(BackupDestination destination) const {
  co_await preferences_->setInt(lastTimeKey(destination), clock_->nowMillis());
}

bool BackupScheduler::isDue(const std::optional<QDateTime>& last, const QDateTime& now) {
  if (!last) return true;
  const qint64 elapsed = last->msecsTo(now);
  if (elapsed < 0) return false;
  // The division drops the started hour: 22 h 59 min counts as 22 and is not due, 23 h is. A
  // backup at 9:30 is therefore due again at 9:00 the next morning.
  return elapsed / (3600 * 1000) >= 23;
}

Task<void> BackupScheduler::runNow(BackupDestination destination, BackUp backUp) const {
  // An exception from the backup leaves here, so the time below is not recorded and the caller
  // sees the failure.
  co_await backUp(destination);
  co_await recordTime(destination);
}

Task<void> BackupScheduler::checkAndRunIfDue() const {
  try {
    if (!co_await isDailyEnabled()) co_return;
    const BackupDestination destination = co_await getCloudChoice();
    if (!isDue(co_await getLastAutoTime(destination), clock_->now())) co_return;
    co_await silentBackUp_(destination);
    co_await recordTime(destination);
  } catch (const std::exception& error) {
    // The failure ends in the log, because this check runs without anyone waiting for a message.
    AppLog::w(QStringLiteral("Scheduled backup failed: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace morvado
