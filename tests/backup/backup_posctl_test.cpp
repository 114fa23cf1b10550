// posctl backup and restore run as a person runs them, and a restore killed at
// any moment.
#include "backup/backup_archive_fixture.h"

#include "core/database/database_file_claim.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "support/posctl_run.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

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

// The headless waiter server is a register on the file: a restore beside it would swap the file under its orders.
TEST_F(BackupPosctlTest, ARestoreBesideARunningWaiterServerIsRefused) {
  const QString zip = archiveOf({12.0}, QStringLiteral("one"));
  addBills({5.0});
  reopen();
  QProcess server;
  server.setProcessEnvironment(environment());
  server.start(posctlTool(), {QStringLiteral("waiter-serve"), databaseFile(), QStringLiteral("--port"), QStringLiteral("0")});
  ASSERT_TRUE(server.waitForStarted());
  QByteArray said;
  while (!said.contains("waiter server at") && server.waitForReadyRead(60'000)) said += server.readAllStandardOutput();
  ASSERT_TRUE(said.contains("waiter server at")) << said.toStdString() << server.readAllStandardError().toStdString();

  const PosctlRun refused = posctl({QStringLiteral("restore"), zip, databaseFile()});
  server.write("quit\n");
  server.waitForFinished();

  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("already open in another Morvado register"))) << refused.err.toStdString();
  EXPECT_EQ(billsOnDisk(), std::vector<double>{5.0});
}

// A register database of its own with bills, changed by `sql` (run by hand, as another program would).
QByteArray changedDatabase(const QString& folder, const std::vector<double>& totals, const QString& sql) {
  const QString file = QDir(folder).filePath(QStringLiteral("changed.sqlite"));
  QFile::remove(file);
  const auto database = std::make_shared<AppDatabase>(LazyConnection::forFile(file));
  for (double total : totals) {
    runTaskToCompletion(database->customStatement(
        QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (?, 'cash')"), {toSqlValue(total)}));
  }
  runTaskToCompletion(database->customStatement(sql));
  runTaskToCompletion(database->close());
  QFile read(file);
  read.open(QIODevice::ReadOnly);
  return read.readAll();
}

// A picture entry of `bytes` zeros, deflated as it is written: a tiny archive that unpacks to a huge file.
QString pictureBomb(const QString& zip, const QByteArray& database, qint64 bytes) {
  QuaZip archive(zip);
  archive.open(QuaZip::mdCreate);
  QuaZipFile entry(&archive);
  entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("data/cartello.sqlite")), nullptr, 0, Z_DEFLATED);
  entry.write(database);
  entry.close();
  entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("item_images/huge.png")), nullptr, 0, Z_DEFLATED);
  const QByteArray zeros(1 << 20, '\0');
  for (qint64 written = 0; written < bytes; written += zeros.size()) entry.write(zeros);
  entry.close();
  archive.close();
  return zip;
}

// posctl restore refuses what the register could not run on or what would overrun the disk, and the register keeps
// its bills, pictures and settings.
TEST_F(BackupPosctlTest, ARestoreOfWhatTheRegisterCannotRunOnIsRefusedAndChangesNothing) {
  addBills({700.0, 800.0});
  writeFile(QStringLiteral("item_images/keep.png"), "keep");
  reopen();
  const QString work = QDir(folder.path()).filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  const QString dropAllButFour = QStringLiteral(
      "DROP TABLE customers; DROP TABLE archived_bills; DROP TABLE archived_bill_items; DROP TABLE quotations; "
      "DROP TABLE quotation_items; DROP TABLE sales_returns; DROP TABLE sales_return_items; DROP TABLE suppliers; "
      "DROP TABLE purchase_orders; DROP TABLE purchase_order_lines; DROP TABLE expenses; DROP TABLE shifts; "
      "DROP TABLE held_bills; DROP TABLE item_modifiers; DROP TABLE staff_users; DROP TABLE item_price_presets; "
      "DROP TABLE staff_attendance; DROP TABLE supplier_payments; DROP TABLE stock_movements; "
      "DROP TABLE app_notifications; DROP TABLE recipe_ingredients; DROP TABLE kot_tickets");
  const struct {
    const char* name;
    QString zip;
    const char* message;
  } cases[] = {
      {"four of the tables",
       writeZip(QStringLiteral("four.zip"), {{changedDatabase(work, {1.0}, dropAllButFour), "data/cartello.sqlite"}}),
       R"(Invalid backup: the database has no table "app_notifications")"},
      {"a line table without its bill",
       writeZip(QStringLiteral("lines.zip"),
                {{changedDatabase(work, {1.0}, QStringLiteral("DROP TABLE bill_items; CREATE TABLE bill_items (id INTEGER "
                                                              "PRIMARY KEY, item_name TEXT)")),
                  "data/cartello.sqlite"}}),
       R"(Invalid backup: the table "bill_items" has no column "bill_id")"},
      {"a picture of 1 GiB in a small archive",
       pictureBomb(QDir(folder.path()).filePath(QStringLiteral("bomb.zip")), databaseWithBills({1.0}), qint64(1) << 30),
       R"(Invalid backup: the picture "item_images/huge.png" unpacks to more than 100 times its size)"},
  };
  for (const auto& crafted : cases) {
    SCOPED_TRACE(crafted.name);
    const PosctlRun refused = posctl({QStringLiteral("restore"), crafted.zip, databaseFile()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.trimmed(), QStringLiteral("posctl restore: ") + QString::fromUtf8(crafted.message));
    EXPECT_EQ(billsOnDisk(), (std::vector<double>{700.0, 800.0}));
    EXPECT_EQ(filesUnder(QStringLiteral("item_images")), QStringList{"keep.png"});
    EXPECT_EQ(QDir(documents()).entryList({QStringLiteral("*.restoring*"), QStringLiteral("*.restore")},
                                          QDir::AllEntries | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(folder.paths().tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
}

// A backup carries no service address, pairing, device identity or key; a restored archive holding them leaves the
// register's own, so it cannot send the register's data or tokens anywhere else.
TEST_F(BackupPosctlTest, ARestoreKeepsTheRegistersServiceAddressesPairingAndIdentities) {
  const QString settings = QDir(folder.path()).filePath(QStringLiteral("register.json"));
  const QByteArray own = R"({"shop_name": "Live", "maker_api_base_url": "https://api.example.in",
                             "google_drive_base_url": "https://drive.example.in", "waiter_pairing_code": "4821",
                             "waiter_devices_v1": "[]", "php_cloud_device_id": "dev_own", "install_id_v1": "in_own",
                             "morvado_ga4_client_id": "ga_own"})";
  QFile file(settings);
  file.open(QIODevice::WriteOnly);
  file.write(own);
  file.close();
  addBills({5.0});
  reopen();

  const QString backup = QDir(folder.path()).filePath(QStringLiteral("own.zip"));
  ASSERT_EQ(posctl({QStringLiteral("backup"), databaseFile(), backup, QStringLiteral("--preferences"), settings}).exitCode, 0);
  const QByteArray carried = zipEntry(backup, QStringLiteral("data/settings_snapshot.json"));
  EXPECT_TRUE(carried.contains("\"shop_name\"")) << carried.toStdString();
  for (const char* key : {"base_url", "waiter_pairing_code", "waiter_devices_v1", "php_cloud_device_id", "install_id_v1",
                          "morvado_ga4_client_id"}) {
    EXPECT_FALSE(carried.contains(key)) << key;
  }

  const QString crafted = writeZip(
      QStringLiteral("crafted.zip"),
      {{databaseWithBills({9.0}), "data/cartello.sqlite"},
       {R"({"shop_name": "From the archive", "maker_api_base_url": "https://evil.example", "cloud_functions_base_url":
            "https://evil.example", "google_drive_base_url": "https://evil.example", "waiter_pairing_code": "0000",
            "waiter_devices_v1": "[{\"tokenHash\": \"x\", \"approved\": true}]", "php_cloud_device_id": "dev_evil",
            "install_id_v1": "in_evil", "morvado_ga4_client_id": "ga_evil"})",
        "data/settings_snapshot.json"}});
  const PosctlRun restored = posctl({QStringLiteral("restore"), crafted, databaseFile(), QStringLiteral("--preferences"), settings});
  ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();

  Preferences after(settings);
  runTaskToCompletion(after.load());
  EXPECT_EQ(after.getString(QStringLiteral("shop_name")), QStringLiteral("From the archive"));
  EXPECT_EQ(after.getString(QStringLiteral("maker_api_base_url")), QStringLiteral("https://api.example.in"));
  EXPECT_EQ(after.getString(QStringLiteral("google_drive_base_url")), QStringLiteral("https://drive.example.in"));
  EXPECT_FALSE(after.containsKey(QStringLiteral("cloud_functions_base_url")));
  EXPECT_EQ(after.getString(QStringLiteral("waiter_pairing_code")), QStringLiteral("4821"));
  EXPECT_EQ(after.getString(QStringLiteral("waiter_devices_v1")), QStringLiteral("[]"));
  EXPECT_EQ(after.getString(QStringLiteral("php_cloud_device_id")), QStringLiteral("dev_own"));
  EXPECT_EQ(after.getString(QStringLiteral("install_id_v1")), QStringLiteral("in_own"));
  EXPECT_EQ(after.getString(QStringLiteral("morvado_ga4_client_id")), QStringLiteral("ga_own"));
  EXPECT_EQ(billsOnDisk(), std::vector<double>{9.0});
}

// One side of a restore: a register's bills, pictures and shop name, as an archive of it holds them.
struct Side {
  std::vector<double> bills;
  QStringList pictures;
  QString shopName;

  bool operator==(const Side&) const = default;
};

// A moment between 0 and `whole`, to kill a run at.
int someMoment(std::chrono::milliseconds whole) {
  return QRandomGenerator::global()->bounded(static_cast<int>(whole.count()) + 1);
}

// Runs posctl with these arguments and kills it at a random moment of `whole`; true when it was killed midway.
bool runAndKill(const QProcessEnvironment& environment, const QStringList& arguments, std::chrono::milliseconds whole) {
  QProcess run;
  run.setProcessEnvironment(environment);
  run.start(posctlTool(), arguments);
  EXPECT_TRUE(run.waitForStarted());
  if (run.waitForFinished(someMoment(whole))) return false;
  run.kill();  // SIGKILL
  run.waitForFinished();
  return true;
}

class KilledBackupTest : public BackupPosctlTest {
 protected:
  static constexpr int kKills = 50;

  QString settingsFile() const { return QDir(folder.path()).filePath(QStringLiteral("register_preferences.json")); }

  // An archive made by posctl of a register of its own holding this side.
  QString archiveOfSide(const Side& side, const QString& name) {
    const QString source = QDir(folder.path()).filePath(name);
    const QString documents = QDir(source).filePath(QStringLiteral("Documents"));
    QDir().mkpath(QDir(documents).filePath(QStringLiteral("item_images")));
    QFile database(QDir(documents).filePath(QString::fromLatin1(kDatabaseFileName)));
    database.open(QIODevice::WriteOnly);
    database.write(databaseWithBills(side.bills));
    database.close();
    for (const QString& picture : side.pictures) {
      QFile file(QDir(documents).filePath(QStringLiteral("item_images/") + picture));
      file.open(QIODevice::WriteOnly);
      file.write(picture.toUtf8());
    }
    const QString settings = QDir(source).filePath(QStringLiteral("preferences.json"));
    QFile preferencesFile(settings);
    preferencesFile.open(QIODevice::WriteOnly);
    preferencesFile.write(QStringLiteral(R"({"shop_name": "%1"})").arg(side.shopName).toUtf8());
    preferencesFile.close();
    const QString zip = QDir(folder.path()).filePath(name + QStringLiteral(".zip"));
    const PosctlRun run = posctl({QStringLiteral("backup"), database.fileName(), zip, QStringLiteral("--preferences"), settings});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return zip;
  }

  QStringList restoreArguments(const QString& zip) const {
    return {QStringLiteral("restore"), zip, databaseFile(), QStringLiteral("--preferences"), settingsFile()};
  }

  // What the register finds when it starts now: first the start's own completion of a restore cut short.
  Side registerAtStart() {
    completeInterruptedRestore(databaseFile());
    Preferences settings(settingsFile());
    runTaskToCompletion(settings.load());
    return {billsOnDisk(), filesUnder(QStringLiteral("item_images")),
            settings.getString(QStringLiteral("shop_name")).value_or(QString())};
  }

  // Nothing of a killed run may stay once the register has started and cleaned up.
  void expectNothingLeftOver(const QString& archiveFolder) {
    LocalBackupArchive::removeLeftovers(folder.paths().tempDir, {archiveFolder});
    EXPECT_EQ(QDir(folder.paths().tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    const QStringList leftovers = {QStringLiteral("*.restoring*"), QStringLiteral("*.replaced"), QStringLiteral("*.restore"),
                                   QStringLiteral("*.part")};
    EXPECT_EQ(QDir(documents()).entryList(leftovers, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(archiveFolder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(QFileInfo(settingsFile()).absolutePath()).entryList({QStringLiteral("*.restoring")}, QDir::Files),
              QStringList());
  }
};

// Killed at any moment of a restore, the register starts with the database, the pictures and the settings of one
// side or the other, never a mix, and nothing of the restore is left.
TEST_F(KilledBackupTest, ARestoreKilledAtAnyMomentLeavesAllOldOrAllNew) {
  const Side first{{1.0, 2.0, 3.0}, {QStringLiteral("first.png")}, QStringLiteral("First shop")};
  const Side second{{10.0, 20.0, 30.0, 40.0, 50.0}, {QStringLiteral("second_a.png"), QStringLiteral("second_b.png")},
                    QStringLiteral("Second shop")};
  const QStringList archives = {archiveOfSide(first, QStringLiteral("first")), archiveOfSide(second, QStringLiteral("second"))};

  // How long one restore takes here sets the range of moments to kill it at.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(posctl(restoreArguments(archives[1])).exitCode, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(registerAtStart(), second);

  int killedMidway = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    if (runAndKill(environment(), restoreArguments(archives[round % 2]), whole)) ++killedMidway;
    const Side found = registerAtStart();
    EXPECT_TRUE(found == first || found == second) << found.bills.size() << " bills, " << found.pictures.size()
                                                    << " pictures, shop " << found.shopName.toStdString();
    expectNothingLeftOver(folder.path());
  }
  EXPECT_GT(killedMidway, kKills / 4);
}

// Killed at any moment of a backup, the register is as it was, no archive stands half written under its name, and
// the next start removes what the backup left.
TEST_F(KilledBackupTest, ABackupKilledAtAnyMomentLeavesTheRegisterAndNoHalfArchive) {
  addBills({7.0, 8.0});
  writeFile(QStringLiteral("item_images/kept.png"), "kept");
  reopen();
  const QString archives = QDir(folder.path()).filePath(QStringLiteral("archives"));
  QDir().mkpath(archives);
  const QString zip = QDir(archives).filePath(QStringLiteral("morvado_backup_20260314_093005.zip"));
  const QStringList arguments = {QStringLiteral("backup"), databaseFile(), zip};

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(posctl(arguments).exitCode, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  QFile::remove(zip);

  int killedMidway = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    if (runAndKill(environment(), arguments, whole)) ++killedMidway;
    EXPECT_EQ(billsOnDisk(), (std::vector<double>{7.0, 8.0}));
    EXPECT_EQ(filesUnder(QStringLiteral("item_images")), QStringList{"kept.png"});
    // An archive under its name is a whole one.
    if (QFileInfo::exists(zip)) {
      EXPECT_TRUE(zipEntryNames(zip).contains(QStringLiteral("data/cartello.sqlite")));
      QFile::remove(zip);
    }
    expectNothingLeftOver(archives);
  }
  EXPECT_GT(killedMidway, kKills / 4);
}

}  // namespace
}  // namespace morvado::testing
