/*
 * Drives a BillArchiveBlock by its slider, archive button and dialog, and checks the texts, the
 * stored preference and the calls that reach the archive service. FakeArchive replaces that
 * service through its provider, answering with numbers the test sets and recording what it was
 * asked. Preferences and counts arrive after the block is shown or touched, so the checks wait for
 * them.
 */
#include "features/billing/data/bill_archive_service.h"
#include "features/settings/data/bill_archive_settings.h"
#include "features/backup/presentation/bill_archive_block.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

// Counts and moves what the test says, and remembers the cutoffs asked for.
class FakeArchive : public BillArchiveService {
 public:
  // The base is given a null pointer, so the overrides must answer from their own fields and not
  // call into it.
  FakeArchive() : BillArchiveService(nullptr) {}
  Task<int> archiveBillsBefore(QDateTime cutoff) const override {
    cutoffs.push_back(cutoff);
    co_return moves;
  }
  Task<BillCounts> billCounts() const override {
    ++countQueries;
    co_return counts;
  }

  int moves = 0;
  BillCounts counts;
  // Mutable because the overridden methods are const but still have to record their calls.
  mutable std::vector<QDateTime> cutoffs;
  mutable int countQueries = 0;
};

class BillArchiveTest : public ::testing::Test {
 protected:
  // Must come before fixture, whose initializer hands it to the provider.
  std::shared_ptr<FakeArchive> archive = std::make_shared<FakeArchive>();
  SettingsScreenFixture fixture{{billArchiveServiceProvider.overrideWithValue(archive)}};
};

TEST_F(BillArchiveTest, TheSliderStoresWholeTensOfDays) {
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  EXPECT_EQ(block->windowText(), "Active window: 365 days");
  // Values go to the nearest ten: 457 becomes 460 and 453 becomes 450. The same block takes all
  // the moves in turn, so each starts from the value the last one stored.
  const std::pair<int, int> moves[] = {{457, 460}, {453, 450}, {30, 30}, {730, 730}, {731, 730}, {29, 30}};
  for (const auto& [dragged, stored] : moves) {
    block->slider()->setValue(dragged);
    ASSERT_EVENTUALLY_EQ(fixture.container.read(billArchiveRetentionDaysProvider), stored);
    EXPECT_EQ(block->windowText(), QStringLiteral("Active window: %1 days").arg(stored));
    // The fallback 0 matches none of the expected values, so a missing key cannot pass.
    ASSERT_EVENTUALLY_EQ(preferencesFileJson(fixture.folder).value("bill_archive_retention_days", 0), stored);
  }
}

TEST_F(BillArchiveTest, AWindowBeyondTheSliderIsShownAsStoredWithTheSliderAtItsEnd) {
  writePreferencesFile(fixture.folder, R"({"bill_archive_retention_days": 1000})");
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  ASSERT_EVENTUALLY_EQ(block->windowText(), QStringLiteral("Active window: 1000 days"));
  EXPECT_EQ(block->slider()->value(), BillArchiveBlock::kSliderMax);
  // Putting the slider at its end must not store that end as the new window, or merely opening the
  // block would shorten it.
  EXPECT_EQ(fixture.container.read(billArchiveRetentionDaysProvider), 1000);
}

TEST_F(BillArchiveTest, BackupAdviceShowsFromFifteenHundredBillsOrThreeHundredArchived) {
  // Either count is enough by itself, and each limit is tested at its value and one below.
  const std::tuple<std::int64_t, std::int64_t, bool> cases[] = {{1499, 0, false}, {1500, 0, true}, {10, 300, true}, {10, 299, false}};
  for (const auto& [active, archived, advised] : cases) {
    // Set before the block is made, since showing it is what asks for the counts.
    archive->counts = {active, archived};
    auto* block = fixture.show(new BillArchiveBlock(fixture.container));
    ASSERT_EVENTUALLY_EQ(block->countsText(),
                         QStringLiteral("Active bills: %1 · Archived: %2").arg(active).arg(archived));
    EXPECT_EQ(block->showsBackupAdvice(), advised) << active << " " << archived;
    delete block;
  }
}

TEST_F(BillArchiveTest, ArchivingReportsWhatMovedAndCountsAgain) {
  const std::pair<int, const char*> runs[] = {{12, "Archived 12 bills."}, {0, "No bills matched that cutoff."}};
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  // Waits for the count made on showing, so that it cannot be mistaken for the one that follows
  // archiving.
  ASSERT_EVENTUALLY(archive->countQueries == 1);
  for (const auto& [moved, message] : runs) {
    archive->moves = moved;
    const int queriesBefore = archive->countQueries;
    block->archiveButton()->click();
    ASSERT_EVENTUALLY(fixture.dialog("archiveDialog"));
    SettingsScreenFixture::press(fixture.dialog("archiveDialog"), "Archive");
    ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QString::fromUtf8(message));
    ASSERT_EVENTUALLY(archive->countQueries == queriesBefore + 1);
    // The old dialog has to be gone, or the next round could find and press it instead of its own.
    ASSERT_EVENTUALLY(!fixture.dialog("archiveDialog"));
  }
  // The run that moved nothing reached the service as well.
  ASSERT_EQ(archive->cutoffs.size(), 2u);
  // Exactly the window earlier than now.
  EXPECT_EQ(archive->cutoffs[0], fixture.clock->now().addDays(-365));
}

TEST_F(BillArchiveTest, CancellingTheDialogMovesNothingAndSaysNothing) {
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  block->archiveButton()->click();
  ASSERT_EVENTUALLY(fixture.dialog("archiveDialog"));
  SettingsScreenFixture::press(fixture.dialog("archiveDialog"), "Cancel");
  ASSERT_EVENTUALLY(!fixture.dialog("archiveDialog"));
  // Gives pending work a chance to run before the checks that nothing happened.
  QCoreApplication::processEvents();
  EXPECT_TRUE(archive->cutoffs.empty());
  EXPECT_TRUE(fixture.snackBarText().isEmpty());
}

TEST_F(BillArchiveTest, WithPinLoginOnOnlyAManagerMayArchive) {
  writePreferencesFile(fixture.folder, R"({"staff_login_enabled": true})");
  runTaskToCompletion(fixture.container.read(preferencesProvider)->load());
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  fixture.container.notifier(canManageProvider)->set(false);
  // The click must wait until the login setting is seen as on, because with it off the other tests
  // archive without any approval.
  ASSERT_EVENTUALLY(fixture.container.read(staffLoginEnabledProvider));
  block->archiveButton()->click();
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), kManagerNeededMessage);
  EXPECT_FALSE(fixture.dialog("archiveDialog"));

  // The same block is clicked again, so the permission has to count as it stands now and not as it
  // was when the block was shown.
  fixture.container.notifier(canManageProvider)->set(true);
  block->archiveButton()->click();
  ASSERT_EVENTUALLY(fixture.dialog("archiveDialog"));
}

}  // namespace
}  // namespace morvado
