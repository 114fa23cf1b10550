/*
 * Drives the daily backup scheduler against a fake clock and a preferences file in a temporary
 * folder, with a backup action that only notes where it was sent. Nearly all that a scheduler
 * knows sits in the preferences, so the tests make a new scheduler for most calls and thereby play
 * a new start of the app. The clock gives exact times to compare with, and the stored keys show
 * what a run recorded. The last test begins from older keys and checks what the scheduler makes of
 * them.
 */
#include "features/backup/data/backup_scheduler.h"
#include "core/utils/run_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// The preferences, the clock and the list of runs are shared by the schedulers a test makes, so
// what one records the next one reads.
class BackupSchedulerTest : public ::testing::Test {
 protected:
  BackupSchedulerTest() : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
    runTaskToCompletion(preferences->load());
  }

  // The action notes the destination before it throws, so a failed attempt counts in ran as well.
  BackupScheduler scheduler() {
    return BackupScheduler(preferences, clock, [this](BackupDestination destination) -> Task<void> {
      ran.push_back(destination);
      if (failing) throw std::runtime_error("Not signed in to Google Drive.");
      co_return;
    });
  }

  void set(const char* key, Preferences::Value value) {
    runTaskToCompletion(preferences->set(QString::fromLatin1(key), std::move(value)));
  }

  // Takes minutes, to which 23h converts by itself: 23h gives 82,800,000 ms before the clock's
  // time.
  qint64 hoursAgo(std::chrono::minutes ago) const { return clock->nowMillis() - std::chrono::milliseconds(ago).count(); }

  // Declared before the preferences, whose file path comes from it in the constructor's
  // initializer list.
  TempAppFolder folder;
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::vector<BackupDestination> ran;
  bool failing = false;
};

// The limit lies at 23 whole hours: 82,740 seconds are not enough, 82,800 are. A last time an hour
// ahead, as after a clock set back, is not due.
TEST_F(BackupSchedulerTest, ABackupIsDueAfter23WholeHoursAndNeverForALastTimeAhead) {
  const QDateTime now = clock->now();
  const struct {
    const char* name;
    std::optional<QDateTime> last;
    bool due;
  } cases[] = {
      {"never backed up", std::nullopt, true},
      {"22 h 59 min ago", now.addSecs(-(22 * 3600 + 59 * 60)), false},
      {"23 h ago", now.addSecs(-23 * 3600), true},
      {"three days ago", now.addDays(-3), true},
      {"an hour ahead", now.addSecs(3600), false},
  };
  for (const auto& check : cases) {
    SCOPED_TRACE(check.name);
    EXPECT_EQ(BackupScheduler::isDue(check.last, now), check.due);
  }
}

// The choice php is timed under the morvado key; the drive key must keep its hour-old time, as
// only the chosen destination ran.
TEST_F(BackupSchedulerTest, ADueBackupRunsSilentlyToTheChosenDestinationAndRecordsItsOwnTime) {
  set("backup_prefs_migrated_v3", true);
  set("backup_daily_enabled", true);
  set("backup_cloud_choice", QStringLiteral("php"));
  set("backup_last_morvado_epoch", hoursAgo(23h));
  set("backup_last_drive_epoch", hoursAgo(1h));

  runTaskToCompletion(scheduler().checkAndRunIfDue());

  EXPECT_EQ(ran, std::vector<BackupDestination>{BackupDestination::php});
  EXPECT_EQ(preferences->getInt(QStringLiteral("backup_last_morvado_epoch")), clock->nowMillis());
  EXPECT_EQ(preferences->getInt(QStringLiteral("backup_last_drive_epoch")), hoursAgo(1h));

  // The same start again: not due any more.
  runTaskToCompletion(scheduler().checkAndRunIfDue());
  // The run stored the present time and the clock has not moved, so zero hours have passed and the
  // count stays at one.
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(BackupSchedulerTest, AFailedOrSwitchedOffBackupRecordsNothingAndIsTriedAtTheNextStart) {
  // Nothing is stored yet: the daily switch counts as off and the action is not called.
  runTaskToCompletion(scheduler().checkAndRunIfDue());
  EXPECT_TRUE(ran.empty());

  set("backup_daily_enabled", true);
  failing = true;
  // The action's error must not leave the check, as nobody waits for a silent backup's result.
  EXPECT_NO_THROW(runTaskToCompletion(scheduler().checkAndRunIfDue()));
  EXPECT_EQ(ran, std::vector<BackupDestination>{BackupDestination::drive});
  EXPECT_FALSE(preferences->containsKey(QStringLiteral("backup_last_drive_epoch")));

  failing = false;
  // Without a recorded time the backup is still due at the same clock time, so the second entry in
  // ran is the retry.
  runTaskToCompletion(scheduler().checkAndRunIfDue());
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(preferences->getInt(QStringLiteral("backup_last_drive_epoch")), clock->nowMillis());
}

// Here the caller hands in the backup itself, so the fixture's own action and its list play no
// part.
TEST_F(BackupSchedulerTest, RunNowRecordsTheTimeOnlyWhenTheBackupSucceeded) {
  const BackupScheduler daily = scheduler();
  EXPECT_THROW(runTaskToCompletion(daily.runNow(BackupDestination::drive, [](BackupDestination) -> Task<void> {
                 throw std::runtime_error("Drive backup failed");
                 // Not reached, but it makes the lambda a coroutine; without it the error would
                 // leave the call before there was a task.
                 co_return;
               })),
               std::runtime_error);
  EXPECT_EQ(runTaskToCompletion(daily.getLastAutoTime(BackupDestination::drive)), std::nullopt);

  runTaskToCompletion(daily.runNow(BackupDestination::drive, [](BackupDestination) -> Task<void> { co_return; }));
  EXPECT_EQ(runTaskToCompletion(daily.getLastAutoTime(BackupDestination::drive)), clock->now());
}

TEST_F(BackupSchedulerTest, OlderSettingsAreCarriedOverOnce) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, Preferences::Value>> older;
    bool daily;
    BackupDestination destination;
    const char* timeKey;  // where the older last time went, if anywhere
  } cases[] = {
      {"Drive backups were on", {{"backup_drive_auto_enabled", true}}, true, BackupDestination::drive, nullptr},
      {"both were on", {{"backup_drive_auto_enabled", true}, {"backup_morvado_auto_enabled", true}}, true,
       BackupDestination::php, nullptr},
      {"the daily switch with the maker's service",
       {{"backup_daily_enabled", true}, {"backup_daily_destination", QStringLiteral("php")}, {"backup_last_auto_epoch", qint64(1700000000000)}},
       true, BackupDestination::php, "backup_last_morvado_epoch"},
      {"nothing stored", {}, false, BackupDestination::drive, nullptr},
  };
  for (const auto& old : cases) {
    SCOPED_TRACE(old.name);
    // The cases share one store, so the migration mark of the case before must go too, or the
    // older keys would not be read.
    for (const QString& key : preferences->keys()) runTaskToCompletion(preferences->remove(key));
    for (const auto& [key, value] : old.older) set(key, value);

    // A plain read is enough to bring the older settings over; no backup check has run before it.
    EXPECT_EQ(runTaskToCompletion(scheduler().isDailyEnabled()), old.daily);
    EXPECT_EQ(runTaskToCompletion(scheduler().getCloudChoice()), old.destination);
    if (old.timeKey) EXPECT_EQ(preferences->getInt(QString::fromLatin1(old.timeKey)), qint64(1700000000000));
    EXPECT_EQ(preferences->getBool(QStringLiteral("backup_prefs_migrated_v3")), true);

    // Once migrated, a later change of the older keys is not read again.
    set("backup_drive_auto_enabled", false);
    set("backup_morvado_auto_enabled", true);
    // Read afresh, these keys would mean php, as in the second case's maker switch; the first case
    // must still answer drive.
    EXPECT_EQ(runTaskToCompletion(scheduler().getCloudChoice()), old.destination);
  }
}

}  // namespace
}  // namespace morvado::testing
