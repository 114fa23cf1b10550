/*
 * Checks backing up and restoring the register's SQLite file against real files in a temporary
 * folder. Tests write bills with distinct totals, back up or restore, then reopen the files and
 * compare the lists from billTotals. The fixture remembers the databases opened through it and
 * closes them at teardown, while the helpers that write files to be refused open and close their
 * own. The parameterised suite gives restoreDatabase five unusable choices, and each must leave
 * the live database open and its folder unchanged.
 */
#include "core/database/app_database.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace morvado {
namespace {

using testing::TempAppFolder;

// A fixed time makes the name of the kept file predictable: 9:30:05 on 14 March 2026 ends it in
// 20260314_093005.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 5));

QString databaseFile(const TempAppFolder& folder) {
  return QDir(folder.paths().documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
}

void addBill(const AppDatabase& database, double total) {
  runTaskToCompletion(database.customStatement(
      QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (?, 'cash')"), {toSqlValue(total)}));
}

// Every bill's total, in id order: equal lists mean equal rows for what the tests write.
std::vector<double> billTotals(const AppDatabase& database) {
  const std::vector<QueryRow> rows = runTaskToCompletion(
      database.customSelect(QStringLiteral("SELECT total_amount FROM bills ORDER BY id")).get());
  std::vector<double> totals;
  for (const QueryRow& row : rows) totals.push_back(row.read<double>(QStringLiteral("total_amount")));
  return totals;
}

std::shared_ptr<AppDatabase> openFile(const QString& file) {
  return std::make_shared<AppDatabase>(LazyConnection::forFile(file));
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// Members are destroyed in reverse order, so opened_ goes before folder, and TearDown runs ahead
// of both: databases are closed before the folder object goes away.
class DatabaseBackup : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::shared_ptr<AppDatabase>& database : opened_) {
      // restoreDatabase closes the live database itself, so one that is already closed is skipped.
      if (!database->isClosed()) runTaskToCompletion(database->close());
    }
  }

  // opened_ shares ownership, which lets a test write *open(target) without keeping the pointer.
  std::shared_ptr<AppDatabase> open(const QString& file) { return opened_.emplace_back(openFile(file)); }

  TempAppFolder folder;

 private:
  std::vector<std::shared_ptr<AppDatabase>> opened_;
};

TEST_F(DatabaseBackup, ABackupIsAWholeDatabaseWithTheSameRowsAndNoTemporaryFileStays) {
  const std::shared_ptr<AppDatabase> live = open(databaseFile(folder));
  for (double total : {120.5, 80.0, 42.25}) addBill(*live, total);
  const QString backups = QDir(folder.path()).filePath(QStringLiteral("backups"));
  const QString target = QDir(backups).filePath(QStringLiteral("morvado_backup.sqlite"));

  runTaskToCompletion(backupDatabase(live, target));

  EXPECT_EQ(filesIn(backups), QStringList{QFileInfo(target).fileName()});
  EXPECT_NO_THROW(runTaskToCompletion(checkRestorable(target, defaultSqliteLibraryNames())));
  const std::shared_ptr<AppDatabase> copy = open(target);
  EXPECT_EQ(billTotals(*copy), billTotals(*live));
}

TEST_F(DatabaseBackup, ABackupOverAnEarlierFileReplacesItWhole) {
  const std::shared_ptr<AppDatabase> live = open(databaseFile(folder));
  addBill(*live, 10.0);
  const QString target = QDir(folder.path()).filePath(QStringLiteral("same_name.sqlite"));
  runTaskToCompletion(backupDatabase(live, target));
  // Added between the two backups, so a target left from the first one would show only 10.0.
  addBill(*live, 20.0);

  runTaskToCompletion(backupDatabase(live, target));

  EXPECT_EQ(billTotals(*open(target)), (std::vector<double>{10.0, 20.0}));
}

struct RefusedFile {
  const char* name;
  // Writes the file to be refused at `path`; nothing leaves no file there.
  void (*write)(const QString& path);
};

void writeText(const QString& path) {
  QFile file(path);
  // A failed ASSERT_TRUE returns from this helper only; the calling test records the failure and
  // goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Bill ID,Date,Amount\n1,2026-03-14 09:30,120.50\n");
}

void writeEmpty(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

void writeOtherDatabase(const QString& path) {
  // Another program's SQLite file: whole, but without the register's tables.
  const std::shared_ptr<AppDatabase> created = openFile(path);
  // The file is made in one session and loses its bills table in the next; the close between them
  // means the drop works on a stored file.
  runTaskToCompletion(created->customStatement(QStringLiteral("SELECT 1")));
  runTaskToCompletion(created->close());
  const std::shared_ptr<AppDatabase> reopened = openFile(path);
  runTaskToCompletion(reopened->customStatement(QStringLiteral("DROP TABLE bills")));
  runTaskToCompletion(reopened->close());
}

void writeDamagedDatabase(const QString& path) {
  const std::shared_ptr<AppDatabase> created = openFile(path);
  // Enough rows to push the file past its first 4096 bytes; otherwise the loop below would have
  // nothing to overwrite.
  for (int i = 0; i < 200; ++i) addBill(*created, i);
  runTaskToCompletion(created->close());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // The first page stays, so the file still opens as SQLite; every other page's header is garbage.
  for (qint64 page = 4096; page < file.size(); page += 4096) {
    // A 12288-byte file is overwritten at offsets 4096 and 8192, 16 bytes each time.
    file.seek(page);
    file.write(QByteArray(16, '\x5a'));
  }
}

void writeNothing(const QString&) {}

class RestoreRefusal : public DatabaseBackup, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RestoreRefusal, IsRefusedAndLeavesTheDatabaseAndItsFolderAsTheyWere) {
  const std::shared_ptr<AppDatabase> live = open(databaseFile(folder));
  addBill(*live, 99.0);
  const QString chosen = QDir(folder.path()).filePath(QStringLiteral("chosen.sqlite"));
  GetParam().write(chosen);
  // Listed after the chosen file is written, so that file cannot pass for a change made by the
  // restore.
  const QStringList before = filesIn(folder.paths().documentsDir);

  EXPECT_THROW(runTaskToCompletion(restoreDatabase(live, databaseFile(folder), chosen, kNow)), RestoreRefused);

  EXPECT_FALSE(live->isClosed());
  EXPECT_EQ(billTotals(*live), std::vector<double>{99.0});
  EXPECT_EQ(filesIn(folder.paths().documentsDir), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RestoreRefusal,
                         ::testing::Values(RefusedFile{"Text", writeText}, RefusedFile{"Empty", writeEmpty},
                                           RefusedFile{"OtherDatabase", writeOtherDatabase},
                                           RefusedFile{"Damaged", writeDamagedDatabase},
                                           RefusedFile{"Missing", writeNothing}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseBackup, ARestorePutsTheBackupInPlaceAndKeepsTheReplacedFile) {
  const QString file = databaseFile(folder);
  std::shared_ptr<AppDatabase> live = open(file);
  addBill(*live, 1.0);
  const QString backup = QDir(folder.path()).filePath(QStringLiteral("morvado_backup.sqlite"));
  runTaskToCompletion(backupDatabase(live, backup));
  // Written after the backup, so the two files differ: the backup holds 1.0, the replaced one 1.0
  // and 2.0.
  addBill(*live, 2.0);

  const QString kept = runTaskToCompletion(restoreDatabase(live, file, backup, kNow));

  EXPECT_TRUE(live->isClosed());
  EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("cartello.sqlite.before_restore_20260314_093005"));
  // A new connection is needed here, because the restore closed live.
  EXPECT_EQ(billTotals(*open(file)), std::vector<double>{1.0});
  EXPECT_EQ(billTotals(*open(kept)), (std::vector<double>{1.0, 2.0})) << "the replaced file keeps its last commits";
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".restoring")));
}

}  // namespace
}  // namespace morvado
