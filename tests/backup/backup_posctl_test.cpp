// posctl backup and restore run as a person runs them, and a restore killed at
// any moment.
#include "backup/backup_archive_fixture.h"

#include "core/database/database_file_claim.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/run_task.h"
#include "support/posctl_run.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <thread>

namespace morvado::testing {
namespace {

class BackupPosctlTest : public BackupArchiveTest {
 protected:
  // posctl's working folders go to the test's own temporary folder.
  QProcessEnvironment environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.paths().tempDir);
    return environment;
  }

  PosctlRun posctl(const QStringList& arguments) const { return runPosctl(arguments, 120000, environment()); }

  // A backup archive of a register holding bills with these totals, made by posctl.
  QString archiveOf(const std::vector<double>& totals, const QString& name) {
    const QString source = QDir(folder.path()).filePath(name + QStringLiteral(".sqlite"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(databaseWithBills(totals));
    file.close();
    const QString zip = QDir(folder.path()).filePath(name + QStringLiteral(".zip"));
    const PosctlRun run = posctl({QStringLiteral("backup"), source, zip});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return zip;
  }

  // What a register starting now finds: the file, whole, and its bills' totals.
  std::vector<double> billsOnDisk() {
    EXPECT_TRUE(QFileInfo(databaseFile()).isFile());
    EXPECT_NO_THROW(runTaskToCompletion(checkRestorable(databaseFile(), defaultSqliteLibraryNames())));
    reopen();
    std::vector<double> totals = billTotals();
    reopen();
    return totals;
  }
};

TEST_F(BackupPosctlTest, BackupAndRestoreRunHeadlessAndARefusedArchiveExitsWithItsMessage) {
  addBills({250.0, 75.5});
  reopen();
  const QString zip = QDir(folder.path()).filePath(QStringLiteral("shop.zip"));
  const PosctlRun backup = posctl({QStringLiteral("backup"), databaseFile(), zip});
  ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
  EXPECT_TRUE(zipEntryNames(zip).contains(QStringLiteral("data/cartello.sqlite")));

  addBills({999.0});
  reopen();
  const QString crafted = writeZip(QStringLiteral("crafted.zip"), {{"x", "../x"}});
  const PosctlRun refused = posctl({QStringLiteral("restore"), crafted, databaseFile()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err.trimmed(), R"(posctl restore: Invalid backup: the entry "../x" points outside the backup)");
  EXPECT_EQ(billsOnDisk(), (std::vector<double>{250.0, 75.5, 999.0}));

  const PosctlRun restored = posctl({QStringLiteral("restore"), zip, databaseFile()});
  ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
  EXPECT_EQ(billsOnDisk(), (std::vector<double>{250.0, 75.5}));
}

TEST_F(BackupPosctlTest, ARestoreIntoAnEmptyFolderSetsUpTheRegister) {
  const QString zip = archiveOf({12.0}, QStringLiteral("one"));
  const PosctlRun restored = posctl({QStringLiteral("restore"), zip, databaseFile()});
  ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
  EXPECT_EQ(billsOnDisk(), std::vector<double>{12.0});
}

TEST_F(BackupPosctlTest, ARestoreUnderARunningRegisterIsRefused) {
  const QString zip = archiveOf({12.0}, QStringLiteral("one"));
  addBills({5.0});
  reopen();
  const std::shared_ptr<DatabaseFileClaim> running = DatabaseFileClaim::claim(databaseFile());

  const PosctlRun refused = posctl({QStringLiteral("restore"), zip, databaseFile()});

  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("already open in another Morvado register"))) << refused.err.toStdString();
  EXPECT_EQ(billsOnDisk(), std::vector<double>{5.0});
}

// Killed at any moment of a restore, the register still has a database that
// opens with every bill of one side or the other, never a mix or nothing.
TEST_F(BackupPosctlTest, ARestoreKilledAtAnyMomentLeavesAWholeDatabase) {
  const std::vector<double> first = {1.0, 2.0, 3.0};
  const std::vector<double> second = {10.0, 20.0, 30.0, 40.0, 50.0};
  const QStringList archives = {archiveOf(first, QStringLiteral("first")), archiveOf(second, QStringLiteral("second"))};
  addBills(first);
  reopen();

  // How long one restore takes here sets the range of moments to kill it at.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(posctl({QStringLiteral("restore"), archives[1], databaseFile()}).exitCode, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(billsOnDisk(), second);

  int killedMidway = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    QProcess restore;
    restore.setProcessEnvironment(environment());
    restore.start(posctlTool(), {QStringLiteral("restore"), archives[round % 2], databaseFile()});
    ASSERT_TRUE(restore.waitForStarted());
    const auto moment = std::chrono::milliseconds(QRandomGenerator::global()->bounded(static_cast<int>(whole.count()) + 1));
    if (!restore.waitForFinished(static_cast<int>(moment.count()))) {
      restore.kill();  // SIGKILL
      restore.waitForFinished();
      ++killedMidway;
    }
    const std::vector<double> found = billsOnDisk();
    EXPECT_TRUE(found == first || found == second) << found.size() << " bills";
  }
  EXPECT_GT(killedMidway, 0);
}

}  // namespace
}  // namespace morvado::testing
