// posctl backup and restore run as a person runs them, a backup or a restore
// killed at any moment, and a writing tool beside a restore.
#include "backup/backup_archive_fixture.h"

#include "core/database/database_file_claim.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "support/earlier_schema_file.h"
#include "support/posctl_run.h"
#include "support/raw_sqlite_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>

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

// An archive of a register of an earlier version is taken when its file is whole for its version and upgrades to this
// one, which the restore does on its copy; one that lacks a column its version had, or whose upgrade fails, is
// refused and the register keeps its own.
TEST_F(BackupPosctlTest, AnArchiveOfAnEarlierVersionIsTakenOnlyWholeAndUpgradable) {
  addBills({700.0, 800.0});
  reopen();
  const struct {
    const char* name;
    int version;
    const char* change;   // made to the file by hand, as another program would
    const char* refusal;  // the start of the sentence; none: restored and upgraded
  } cases[] = {
      {"version 9 without a column it had", 9, "ALTER TABLE bills DROP COLUMN customer_phone",
       R"(Invalid backup: the table "bills" has no column "customer_phone")"},
      {"version 15 whose upgrade fails", 15, "CREATE VIEW expenses AS SELECT bill_date_time AS expense_date FROM bills",
       "Invalid backup: its database could not be brought up to this version of Morvado ("},
      {"version 9 as it was", 9, nullptr, nullptr},
      {"version 22 as it was", 22, nullptr, nullptr},
  };
  for (const auto& older : cases) {
    SCOPED_TRACE(older.name);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("older.sqlite"));
    QFile::remove(file);
    ASSERT_EQ(writeEarlierSchemaFile(older.version, file), QString());
    if (older.change != nullptr) RawSqliteFile(file).exec(QString::fromUtf8(older.change));
    QFile read(file);
    read.open(QIODevice::ReadOnly);
    const QString zip = writeZip(QStringLiteral("older.zip"), {{read.readAll(), "data/cartello.sqlite"}});
    const std::vector<double> before = billsOnDisk();

    const PosctlRun run = posctl({QStringLiteral("restore"), zip, databaseFile()});

    if (older.refusal != nullptr) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.startsWith(QStringLiteral("posctl restore: ") + QString::fromUtf8(older.refusal))) << run.err.toStdString();
      EXPECT_EQ(billsOnDisk(), before);
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("PRAGMA user_version")), AppDatabase::schemaVersion);
    EXPECT_EQ(billsOnDisk().size(), 2u) << "the file's two sample bills";
  }
}

// A backup carries no service address, pairing, device identity or key; a restored archive holding them leaves the
// register's own, so it cannot send the register's data or tokens anywhere else.
TEST_F(BackupPosctlTest, ARestoreKeepsTheRegistersServiceAddressesPairingAndIdentities) {
  const QString settings = QDir(folder.path()).filePath(QStringLiteral("register.json"));
  const QByteArray own = R"({"shop_name": "Live", "maker_api_base_url": "https://api.example.in",
                             "google_drive_base_url": "https://drive.example.in", "waiter_pairing_code": "4821",
                             "waiter_devices_v1": "[]", "php_cloud_device_id": "dev_own", "install_id_v1": "in_own",
                             "morvado_ga4_client_id": "ga_own", "kitchen_printer_host": "192.168.1.40",
                             "company_id": "shop-own", "google_sign_in_client_id": "own.apps"})";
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
                          "morvado_ga4_client_id", "kitchen_printer_host", "company_id", "google_sign_in_client_id"}) {
    EXPECT_FALSE(carried.contains(key)) << key;
  }

  const QString crafted = writeZip(
      QStringLiteral("crafted.zip"),
      {{databaseWithBills({9.0}), "data/cartello.sqlite"},
       {R"({"shop_name": "From the archive", "maker_api_base_url": "https://evil.example", "cloud_functions_base_url":
            "https://evil.example", "google_drive_base_url": "https://evil.example", "waiter_pairing_code": "0000",
            "waiter_devices_v1": "[{\"tokenHash\": \"x\", \"approved\": true}]", "php_cloud_device_id": "dev_evil",
            "install_id_v1": "in_evil", "morvado_ga4_client_id": "ga_evil", "kitchen_printer_host": "203.0.113.9",
            "company_id": "shop-other", "google_sign_in_client_id": "other.apps"})",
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
  EXPECT_EQ(after.getString(QStringLiteral("kitchen_printer_host")), QStringLiteral("192.168.1.40"));
  EXPECT_EQ(after.getString(QStringLiteral("company_id")), QStringLiteral("shop-own"));
  EXPECT_EQ(after.getString(QStringLiteral("google_sign_in_client_id")), QStringLiteral("own.apps"));
  EXPECT_EQ(billsOnDisk(), std::vector<double>{9.0});
}

// A picture's bytes: noise, which hardly compresses, as a photo's.
QByteArray pictureBytes(qsizetype size, quint32 seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(seed);
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

// Bills, each with a customer's name, as many as a shop's years hold, written in one statement.
void addManyBills(const AppDatabase& database, int count, double amount) {
  runTaskToCompletion(database.customStatement(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO bills (total_amount, payment_mode, customer_name) "
                     "SELECT ?, 'cash', hex(randomblob(40)) FROM n"),
      {toSqlValue(std::int64_t{count}), toSqlValue(amount)}));
}

// One side of a restore: a register's bills, pictures and shop name, as an archive of it holds them. The bills are
// told apart by their number and amount.
struct Side {
  std::int64_t bills = 0;
  double billAmount = 0;
  QStringList pictures;
  QString shopName;

  bool operator==(const Side&) const = default;
};

constexpr qsizetype kPictureBytes = 1 << 20;

using Begun = std::function<bool()>;

// Starts posctl and waits until its work has begun (`begun`) or it ended.
void startWork(QProcess& run, const QProcessEnvironment& environment, const QStringList& arguments, const Begun& begun) {
  run.setProcessEnvironment(environment);
  run.start(posctlTool(), arguments);
  EXPECT_TRUE(run.waitForStarted());
  while (!begun() && !run.waitForFinished(1)) {
  }
}

// How long a whole run's work takes here, from its beginning to the end of the process, or to the moment `working`
// no longer holds when one is given: the process's own exit, long under the sanitizers, is then no moment to kill in.
std::chrono::milliseconds workOf(const QProcessEnvironment& environment, const QStringList& arguments, const Begun& begun,
                                 const Begun& working = {}) {
  QProcess run;
  startWork(run, environment, arguments, begun);
  const auto begin = std::chrono::steady_clock::now();
  while ((!working || working()) && !run.waitForFinished(1)) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (run.state() != QProcess::NotRunning) EXPECT_TRUE(run.waitForFinished(120'000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - begin);
}

// Runs posctl and kills it (SIGKILL) at a random moment of its `work`, once that has begun, unless it ended before.
void runAndKillInTheWork(const QProcessEnvironment& environment, const QStringList& arguments, const Begun& begun,
                         std::chrono::milliseconds work) {
  QProcess run;
  startWork(run, environment, arguments, begun);
  if (run.waitForFinished(QRandomGenerator::global()->bounded(static_cast<int>(work.count()) + 1))) return;
  run.kill();
  run.waitForFinished();
}

// Registers large enough that a backup's or a restore's work takes a while: killed at a random moment of it, a run
// is caught in the middle of it (its staged parts or its journal are there), not only before or after.
class KilledRunTest : public BackupPosctlTest {
 protected:
  static constexpr int kKills = 50;

  QString settingsFile() const { return QDir(folder.path()).filePath(QStringLiteral("register_preferences.json")); }

  // The bills and pictures of `side` in the register at `documents`.
  static void fill(const QString& documents, const Side& side) {
    QDir().mkpath(QDir(documents).filePath(QStringLiteral("item_images")));
    const auto database =
        std::make_shared<AppDatabase>(LazyConnection::forFile(QDir(documents).filePath(QString::fromLatin1(kDatabaseFileName))));
    addManyBills(*database, static_cast<int>(side.bills), side.billAmount);
    runTaskToCompletion(database->close());
    quint32 seed = static_cast<quint32>(side.bills);
    for (const QString& picture : side.pictures) {
      QFile file(QDir(documents).filePath(QStringLiteral("item_images/") + picture));
      file.open(QIODevice::WriteOnly);
      file.write(pictureBytes(kPictureBytes, ++seed));
    }
  }

  // An archive made by posctl of a register of its own holding this side.
  QString archiveOfSide(const Side& side, const QString& name) {
    const QString source = QDir(folder.path()).filePath(name);
    const QString documents = QDir(source).filePath(QStringLiteral("Documents"));
    fill(documents, side);
    const QString settings = QDir(source).filePath(QStringLiteral("preferences.json"));
    QFile preferencesFile(settings);
    preferencesFile.open(QIODevice::WriteOnly);
    preferencesFile.write(QStringLiteral(R"({"shop_name": "%1"})").arg(side.shopName).toUtf8());
    preferencesFile.close();
    const QString zip = QDir(folder.path()).filePath(name + QStringLiteral(".zip"));
    const PosctlRun run = posctl({QStringLiteral("backup"), QDir(documents).filePath(QString::fromLatin1(kDatabaseFileName)),
                                  zip, QStringLiteral("--preferences"), settings});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return zip;
  }

  QStringList restoreArguments(const QString& zip) const {
    return {QStringLiteral("restore"), zip, databaseFile(), QStringLiteral("--preferences"), settingsFile()};
  }

  // The register's file, checked whole as a restore checks it, and its bills.
  std::pair<std::int64_t, double> billsFound() {
    EXPECT_NO_THROW(runTaskToCompletion(checkRestorable(databaseFile(), defaultSqliteLibraryNames())));
    const std::vector<QueryRow> rows = runTaskToCompletion(
        live()->customSelect(QStringLiteral("SELECT COUNT(*) AS n, MIN(total_amount) AS low, MAX(total_amount) AS high FROM bills")).get());
    reopen();
    const QueryRow& row = rows.front();
    const std::int64_t count = row.read<std::int64_t>(QStringLiteral("n"));
    if (count == 0) return {0, 0.0};
    EXPECT_EQ(row.read<double>(QStringLiteral("low")), row.read<double>(QStringLiteral("high")));
    return {count, row.read<double>(QStringLiteral("high"))};
  }

  // What the register finds when it starts now: first the start's own completion of a restore cut short.
  Side registerAtStart() {
    completeInterruptedRestore(databaseFile());
    Preferences settings(settingsFile());
    runTaskToCompletion(settings.load());
    const auto [count, amount] = billsFound();
    return {count, amount, filesUnder(QStringLiteral("item_images")),
            settings.getString(QStringLiteral("shop_name")).value_or(QString())};
  }

  // What the register's start removes, then nothing of a killed run may be left.
  void startAndExpectNothingLeftOver(const QString& archiveFolder) {
    LocalBackupArchive::removeLeftovers(folder.paths());
    EXPECT_EQ(QDir(folder.paths().tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    const QStringList leftovers = {QStringLiteral("*.restoring*"), QStringLiteral("*.replaced"), QStringLiteral("*.restore"),
                                   QStringLiteral("*.part")};
    EXPECT_EQ(QDir(documents()).entryList(leftovers, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(archiveFolder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(QFileInfo(settingsFile()).absolutePath()).entryList({QStringLiteral("*.restoring")}, QDir::Files),
              QStringList());
  }
};

class KilledRestoreTest : public KilledRunTest {
 protected:
  void SetUp() override {
    archives = {archiveOfSide(first, QStringLiteral("first")), archiveOfSide(second, QStringLiteral("second"))};
  }

  // A restore's work begins with its journal, before the first staged byte.
  Begun restoreBegun() const {
    return [journal = restoreJournalOf(databaseFile())] { return QFileInfo::exists(journal); };
  }
  // Its journal says that everything is staged and the parts now go in place.
  Begun restoreCommitted() const {
    return [journal = restoreJournalOf(databaseFile())] {
      QFile file(journal);
      return file.open(QIODevice::ReadOnly) && file.readAll().contains(R"("state":"committed")");
    };
  }

  // Where a killed restore stood, as the next start finds it: its journal says whether it had put its parts in place.
  enum class Stood { nothingLeft, staging, committed };
  Stood whereTheRestoreStood() const {
    QFile journal(restoreJournalOf(databaseFile()));
    if (journal.open(QIODevice::ReadOnly)) {
      return journal.readAll().contains(R"("state":"committed")") ? Stood::committed : Stood::staging;
    }
    return QDir(documents()).entryList({QStringLiteral("*.restoring*")}, QDir::AllEntries).isEmpty() ? Stood::nothingLeft
                                                                                                      : Stood::staging;
  }

  const Side first{8'000, 7.0, {QStringLiteral("first_a.png"), QStringLiteral("first_b.png"), QStringLiteral("first_c.png")},
                   QStringLiteral("First shop")};
  const Side second{12'000, 11.0,
                    {QStringLiteral("second_a.png"), QStringLiteral("second_b.png"), QStringLiteral("second_c.png"),
                     QStringLiteral("second_d.png"), QStringLiteral("second_e.png")},
                    QStringLiteral("Second shop")};
  QStringList archives;
};

// Killed at any moment of its work, a restore leaves the register with the database, the pictures and the settings
// of one side or the other, never a mix, once the next start has run; and nothing of the restore is left.
TEST_F(KilledRestoreTest, ARestoreKilledAtAnyMomentLeavesAllOldOrAllNew) {
  // How long one restore's work takes here sets the range of moments to kill it at.
  // Its work ends when its journal goes.
  std::chrono::milliseconds work =
      workOf(environment(), restoreArguments(archives[1]), restoreBegun(), restoreBegun());
  ASSERT_EQ(registerAtStart(), second);

  std::map<Stood, int> stood;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    // Every third kill comes as the parts go in place, a moment too short to meet at random.
    if (round % 3 == 2) {
      runAndKillInTheWork(environment(), restoreArguments(archives[round % 2]), restoreCommitted(), {});
    } else {
      runAndKillInTheWork(environment(), restoreArguments(archives[round % 2]), restoreBegun(), work);
    }
    const Stood where = whereTheRestoreStood();
    ++stood[where];
    // The work was timed once; on a machine less busy since, a run ends before the moment drawn: draw sooner.
    if (where == Stood::nothingLeft && round % 3 != 2) work = std::max(work * 3 / 4, std::chrono::milliseconds(1));
    const Side found = registerAtStart();
    EXPECT_TRUE(found == first || found == second) << found.bills << " bills, " << found.pictures.size()
                                                    << " pictures, shop " << found.shopName.toStdString();
    startAndExpectNothingLeftOver(folder.path());
  }
  std::cout << "killed restores: " << stood[Stood::staging] << " while staging, " << stood[Stood::committed]
            << " once committed, " << stood[Stood::nothingLeft] << " ended first (moments up to " << work.count()
            << " ms into the work at the end)\n";
  EXPECT_GE(stood[Stood::staging] + stood[Stood::committed], kKills / 2) << "kills that landed in the middle of the work";
  EXPECT_GT(stood[Stood::committed], 0) << "kills that left the next start a committed restore to complete";
}

// A suite of its own: each kill suite runs as long as its fifty kills take.
class RestoreBesideAWriterTest : public KilledRestoreTest {};

// A tool that writes the file (a checkout) while a restore runs would write into the database about to be replaced:
// it is turned down, and the restore goes on to its end.
TEST_F(RestoreBesideAWriterTest, ACheckoutBesideARunningRestoreIsRefused) {
  ASSERT_EQ(posctl(restoreArguments(archives[0])).exitCode, 0);
  const QString cart = QDir(folder.path()).filePath(QStringLiteral("cart.json"));
  QFile cartFile(cart);
  cartFile.open(QIODevice::WriteOnly);
  cartFile.write(R"({"lines": [{"name": "Tea", "price": 20, "quantity": 1, "taxPercent": 0, "priceIncludesTax": false}]})");
  cartFile.close();

  QProcess restoring;
  restoring.setProcessEnvironment(environment());
  restoring.start(posctlTool(), restoreArguments(archives[1]));
  ASSERT_TRUE(restoring.waitForStarted());
  // Held still in the middle of its work.
  while (whereTheRestoreStood() == Stood::nothingLeft && !restoring.waitForFinished(1)) {
  }
  ::kill(static_cast<pid_t>(restoring.processId()), SIGSTOP);
  ASSERT_EQ(whereTheRestoreStood(), Stood::staging) << "the restore ended before it could be held";

  const PosctlRun checkout = posctl({QStringLiteral("checkout"), databaseFile(), cart});
  ::kill(static_cast<pid_t>(restoring.processId()), SIGCONT);
  ASSERT_TRUE(restoring.waitForFinished(120'000));

  EXPECT_EQ(checkout.exitCode, 1);
  EXPECT_TRUE(checkout.err.contains(QStringLiteral("already open in another Morvado register"))) << checkout.err.toStdString();
  EXPECT_EQ(restoring.exitCode(), 0) << restoring.readAllStandardError().toStdString();
  EXPECT_EQ(registerAtStart(), second);
}

class KilledBackupTest : public KilledRunTest {
 protected:
  void SetUp() override { fill(documents(), shop); }

  // A backup's work begins with its working folder.
  Begun backupBegun() const {
    return [temp = folder.paths().tempDir] { return !QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot); };
  }

  const Side shop{6'000, 7.0, {QStringLiteral("kept_a.png"), QStringLiteral("kept_b.png"), QStringLiteral("kept_c.png"),
                                QStringLiteral("kept_d.png"), QStringLiteral("kept_e.png")},
                  QString()};
};

// Killed at any moment of its work, a backup leaves the register as it was and no archive half written under its
// name, and the next start removes what it left: also the unfinished archive in a folder the owner chose.
TEST_F(KilledBackupTest, ABackupKilledAtAnyMomentLeavesTheRegisterAndNoHalfArchive) {
  const QString chosen = QDir(folder.path()).filePath(QStringLiteral("USB stick"));
  QDir().mkpath(chosen);
  const QString zip = QDir(chosen).filePath(QStringLiteral("Shop backup March.zip"));
  const QStringList arguments = {QStringLiteral("backup"), databaseFile(), zip};

  std::chrono::milliseconds work = workOf(environment(), arguments, backupBegun());
  QFile::remove(zip);

  int midWork = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    runAndKillInTheWork(environment(), arguments, backupBegun(), work);
    const bool left = !QDir(folder.paths().tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty() ||
                      QFileInfo::exists(zip + QStringLiteral(".part"));
    if (left) ++midWork;
    // The work was timed once; on a machine less busy since, a run ends before the moment drawn: draw sooner.
    if (!left) work = std::max(work * 3 / 4, std::chrono::milliseconds(1));
    EXPECT_EQ(billsFound(), std::make_pair(shop.bills, shop.billAmount));
    EXPECT_EQ(filesUnder(QStringLiteral("item_images")), shop.pictures);
    // An archive under its name is a whole one.
    if (QFileInfo::exists(zip)) {
      EXPECT_TRUE(zipEntryNames(zip).contains(QStringLiteral("data/cartello.sqlite")));
      QFile::remove(zip);
    }
    startAndExpectNothingLeftOver(chosen);
  }
  std::cout << "killed backups: " << midWork << " of " << kKills << " in the middle of the work (moments up to "
            << work.count() << " ms into the work at the end)\n";
  EXPECT_GE(midWork, kKills / 2) << "kills that landed in the middle of the work";
}

}  // namespace
}  // namespace morvado::testing
