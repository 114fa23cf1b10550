/*
 * Opens real SQLite files through AppDatabase and checks what the first statement does to them:
 * creating the schema, checking the version, setting up the connection, adding indexes, keeping
 * other processes out and closing. A typical test prepares a file with an earlier AppDatabase or a
 * RawSqliteFile, runs countRows() to force the open, and inspects the file through a second
 * handle. Constructing an AppDatabase touches nothing, so the open is not exercised until a
 * statement has run. Schema checks compare with one golden file, and the last two tests run
 * dbprobe as a separate process.
 */
#include "database/database_fixture.h"

#include "core/database/database_errors.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/sales_summary.h"
#include "core/providers/provider_container.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// One statement per line, so a statement with a line break inside would count as two. Skipping
// empty parts drops the one after a final newline. A file that does not open fails the expectation
// and gives an empty list.
QStringList goldenSchema() {
  QFile golden(QStringLiteral(GOLDEN_SCHEMA_FILE));
  EXPECT_TRUE(golden.open(QIODevice::ReadOnly));
  return QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The schema as SQLite keeps it, in the form it was issued (SQLite drops the
// "IF NOT EXISTS" and the closing ";" of a table statement, and the "IF NOT
// EXISTS" of the look-up indexes).
QStringList storedSchema(const QString& file) {
  RawSqliteFile raw(file);
  std::vector<QString> lookups = AppDatabase::lookupIndexStatements();
  lookups.insert(lookups.end(), AppDatabase::uniqueIndexStatements().begin(), AppDatabase::uniqueIndexStatements().end());
  // Rows come in rowid order, the order of creation, which lets the result be compared with the
  // golden file as a list. The name filter leaves out SQLite's own objects, such as the automatic
  // indexes of UNIQUE columns, which have no SQL text.
  QStringList stored = raw.texts(QStringLiteral(
      "SELECT CASE type WHEN 'table' THEN replace(sql, 'CREATE TABLE ', 'CREATE TABLE IF NOT EXISTS ') || ';' "
      "ELSE sql END FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
  for (QString& statement : stored) {
    // Works on a copy, since replace() changes the string in place. The rewritten text is kept
    // only if it is one of the look-up or unique index statements; the other indexes were issued
    // without "IF NOT EXISTS" and must stay as stored.
    const QString asIssued = QString(statement)
                                 .replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX IF NOT EXISTS "))
                                 .replace(QStringLiteral("CREATE UNIQUE INDEX "),
                                          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS "));
    if (std::find(lookups.begin(), lookups.end(), asIssued) != lookups.end()) statement = asIssued;
  }
  return stored;
}

// The 6 are the indexes among the 34 schema entities, whose other 28 are tables. A new table index
// in the schema means changing this number; the three lists count themselves.
const int kIndexCount = 6 + static_cast<int>(salesSummaryIndexStatements().size() +
                                              AppDatabase::lookupIndexStatements().size() +
                                              AppDatabase::uniqueIndexStatements().size());

// Every statement the open runs on a file already at the current version, in order.
QStringList openStatementsAtCurrentVersion() {
  // The timeout comes first so that the later steps wait for a lock instead of failing. The
  // version is read before the switch to WAL, which writes to the file's header: a file refused
  // for its version is therefore still unchanged.
  QStringList statements{QStringLiteral("PRAGMA busy_timeout = 5000;"), QStringLiteral("PRAGMA user_version;"),
                         QStringLiteral("PRAGMA journal_mode = WAL;"), QStringLiteral("PRAGMA synchronous = FULL;")};
  for (const QString& index : AppDatabase::lookupIndexStatements()) statements << index;
  for (const QString& index : AppDatabase::uniqueIndexStatements()) statements << index;
  return statements;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using DatabaseOpening = DatabaseTest;

TEST_F(DatabaseOpening, GeneratedSchemaEqualsTheGoldenFile) {
  // The golden file holds the 34 schema entities, the sales summary's indexes and triggers, then the look-up
  // indexes, then the unique ones.
  QStringList generated;
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) generated << entity.createStatement;
  for (const QString& index : salesSummaryIndexStatements()) generated << index;
  for (const QString& trigger : salesSummaryTriggerStatements()) generated << trigger;
  for (const QString& index : AppDatabase::lookupIndexStatements()) generated << index;
  for (const QString& index : AppDatabase::uniqueIndexStatements()) generated << index;
  // Compared as lists, so the order counts too. As the stored schema is compared with the same
  // golden file in the next test, the generated statements, the golden text and what SQLite holds
  // are all tied together.
  EXPECT_EQ(generated, goldenSchema());
  EXPECT_EQ(AppDatabase::allSchemaEntities().size(), 34U);
}

TEST_F(DatabaseOpening, CreatesTheFolderAndTheWholeSchemaAtTheFirstStatement) {
  // Takes the folder itself away, so the open has to make the directory before SQLite can make the
  // file.
  QDir(folder.paths().documentsDir).removeRecursively();
  StatementLog log;
  auto db = openDatabase(log.recorder());
  EXPECT_FALSE(QFile::exists(databaseFile()));  // nothing happens before a statement
  EXPECT_EQ(await(countRows(db, QStringLiteral("items"))), 0);
  await(db->close());

  EXPECT_EQ(storedSchema(databaseFile()), goldenSchema());
  RawSqliteFile raw(databaseFile());
  EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 27);
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                       "'sqlite_%'")),
            28);
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                                       "'sqlite_%'")),
            kIndexCount);
  EXPECT_EQ(log.statements().count(QStringLiteral("PRAGMA user_version;")), 1);
  EXPECT_TRUE(log.statements().contains(QStringLiteral("PRAGMA user_version = 27;")));
}

TEST_F(DatabaseOpening, AFileAtTheCurrentVersionIsNotRewrittenAtOpen) {
  auto creating = openDatabase();
  await(countRows(creating, QStringLiteral("items")));
  await(creating->close());
  // The log belongs to the second instance alone; the statements that created the file went to an
  // instance without a trace.
  StatementLog log;
  auto db = openDatabase(log.recorder());
  // Two statements issued together: the opener runs once, both follow it.
  Task<std::int64_t> first = countRows(db, QStringLiteral("bills"));
  Task<std::int64_t> second = countRows(db, QStringLiteral("items"));
  // Lets the first count run without waiting for it. The expected log has bills ahead of items, so
  // this comes before the second count is awaited.
  spawn(std::move(first));
  EXPECT_EQ(await(std::move(second)), 0);
  // The connection settings and the look-up indexes that exist already: no table
  // is created and the version is not written.
  EXPECT_EQ(log.statements(), openStatementsAtCurrentVersion() + QStringList({QStringLiteral("SELECT COUNT(*) AS c FROM bills"),
                                                                         QStringLiteral("SELECT COUNT(*) AS c FROM items")}));
}

TEST_F(DatabaseOpening, AFileAtTheCurrentVersionWithoutTheLookUpIndexesGainsThemAndKeepsItsRows) {
  auto creating = openDatabase();
  await(creating->insert(creating->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
  await(creating->close());
  {
    // The file as the register wrote it before the look-up indexes existed.
    RawSqliteFile raw(databaseFile());
    // Picks the indexes to drop by leaving out the eight that belong to the create step. Automatic
    // indexes have a null sql, which matches neither LIKE, so they are not picked; SQLite would
    // refuse to drop them. The names are all read before the first DROP runs.
    for (const QString& name : raw.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                        "(sql LIKE 'CREATE INDEX %' OR sql LIKE 'CREATE UNIQUE INDEX %') AND name NOT IN "
                                                        "('idx_bills_bill_date_time', 'idx_archived_bills_bill_date_time', "
                                                        "'idx_quotations_created', 'idx_expenses_date', "
                                                        "'idx_staff_attendance_date', 'idx_stock_movements_item', "
                                                        "'idx_sales_quarter_hours_read', 'idx_sales_line_days_read')"))) {
      raw.exec(QStringLiteral("DROP INDEX ") + name);
    }
    // 8 is the 6 schema indexes plus the 2 of the sales summary. An assertion rather than an
    // expectation, because with other indexes left over the rest of the test would show nothing.
    ASSERT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                                         "'sqlite_%'")),
              8);
  }
  auto db = openDatabase();
  EXPECT_EQ(await(countRows(db, QStringLiteral("categories"))), 1);
  await(db->close());
  // The order still matches although the indexes were made again: the golden file lists the
  // look-up and unique indexes last, and recreated ones go to the end of sqlite_master.
  EXPECT_EQ(storedSchema(databaseFile()), goldenSchema());
  EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("PRAGMA user_version")), 27);
}

TEST_F(DatabaseOpening, AFileHoldingANumberTwiceOpensWithoutItsUniqueIndexAndSaysSo) {
  auto creating = openDatabase();
  await(countRows(creating, QStringLiteral("bills")));
  await(creating->close());
  {
    // Two registers on one file, before the index: one invoice number on two bills.
    RawSqliteFile raw(databaseFile());
    // The index has to go first, or the second of the two inserts would be refused.
    raw.exec(QStringLiteral("DROP INDEX idx_bills_invoice_no"));
    for (int bill = 0; bill < 2; ++bill) {
      raw.exec(QStringLiteral("INSERT INTO bills (total_amount, payment_mode, invoice_no) VALUES (10, 'Cash', "
                              "'INV/2025-26/0007')"));
    }
  }
  ::testing::internal::CaptureStdout();
  // The capture is already running here because the message is printed during the open, which the
  // first count sets off. The duplicate must not stop that open: both bills are still counted.
  auto db = openDatabase();
  EXPECT_EQ(await(countRows(db, QStringLiteral("bills"))), 2);
  await(db->close());
  // Ends the capture, so the output of later tests goes to the console again. The number and how
  // often it occurs both have to be in the text.
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("INV/2025-26/0007 (2 times)"), std::string::npos) << log;
  RawSqliteFile raw(databaseFile());
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_bills_invoice_no'")), 0);
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_sales_returns_credit_note_no'")), 1)
      << "the other numbers keep their check";
  // Once the number is mended, the next open makes the index.
  raw.exec(QStringLiteral("UPDATE bills SET invoice_no = 'INV/2025-26/0008' WHERE id = 2"));
  // The raw handle stays open across this reopen. Its UPDATE ran outside a transaction and
  // committed by itself, so it holds no lock that the index creation would have to wait for.
  auto reopened = openDatabase();
  await(countRows(reopened, QStringLiteral("bills")));
  await(reopened->close());
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_bills_invoice_no'")), 1);
}

TEST_F(DatabaseOpening, EveryConnectionWritesAheadSyncsFullyAndWaitsForLocks) {
  auto db = openDatabase();
  auto pragma = [&db](const char* name, const char* column) {
    const CustomSelect query = db->customSelect(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return await(query.get()).front().read<std::int64_t>(QString::fromLatin1(column));
  };
  EXPECT_EQ(pragma("synchronous", "synchronous"), 2) << "FULL";
  EXPECT_EQ(pragma("busy_timeout", "timeout"), 5000);
  // The journal mode is the file's own: another connection sees it.
  EXPECT_EQ(RawSqliteFile(databaseFile()).text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
  // So does a commit, with the register's connection still open.
  await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
  EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("SELECT COUNT(*) FROM categories")), 1);
}

TEST_F(DatabaseOpening, RefusesNewerAndUnknownVersionsAndLeavesTheFileAlone) {
  struct Case {
    int version;
    const char* message;
  };
  // One version just above the current 27 and one below zero, which SQLite can store because
  // user_version is a signed number. Each gets its own message, compared in full.
  const std::vector<Case> cases{
      {28, "This database was written by a newer version of Morvado (schema version 28; this version reads 27). "
           "Update Morvado to open it; the file was left unchanged."},
      {-3, "This database has schema version -3, which Morvado never writes; the file was left unchanged."},
  };
  for (const Case& each : cases) {
    // Each case starts from no file, so the CREATE TABLE does not meet the table of the case
    // before. In the first round there is nothing to remove.
    QFile::remove(databaseFile());
    {
      RawSqliteFile raw(databaseFile());
      raw.exec(QStringLiteral("CREATE TABLE bills (id INTEGER PRIMARY KEY, total_amount REAL); "
                              "INSERT INTO bills VALUES (1, 10.5); PRAGMA user_version = %1;")
                   .arg(each.version));
    }
    // Taken once the raw handle's block has ended, so these are the bytes as the open will find
    // them. They are compared again after close(), which covers changes made while closing as
    // well.
    const QByteArray before = fileBytes(databaseFile());
    auto db = openDatabase();
    EXPECT_EQ(failureOf(countRows(db, QStringLiteral("bills"))), each.message) << each.version;
    await(db->close());
    EXPECT_EQ(fileBytes(databaseFile()), before) << each.version;
  }
}

TEST_F(DatabaseOpening, AnOpenFailureStaysWithTheInstanceAndANewInstanceTriesAgain) {
  {
    // SQLite expects a fixed text at the start of a database file, and a run of 'x' does not have
    // it. The block ends the QFile, which writes out its buffer before the database reads the
    // file.
    QFile garbage(databaseFile());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
  }
  auto db = openDatabase();
  const std::string first = failureOf(countRows(db, QStringLiteral("items")));
  EXPECT_NE(first.find("file is not a database"), std::string::npos) << first;

  // Even with the file gone, the instance does not try again: same error, no new file.
  QFile::remove(databaseFile());
  EXPECT_EQ(failureOf(countRows(db, QStringLiteral("bills"))), first);
  // An insert takes another way in than the count, and must report the same stored error.
  Task<std::int64_t> insert = db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea")));
  EXPECT_EQ(failureOf(std::move(insert)), first);
  EXPECT_FALSE(QFile::exists(databaseFile()));

  // The file is missing by now, so this instance creates a new one, and the count is 0.
  EXPECT_EQ(await(countRows(openDatabase(), QStringLiteral("items"))), 0);
}

TEST_F(DatabaseOpening, AnInterruptedCreateStepLeavesNothingBehind) {
  // An object in the way of the create step: the step fails as a whole.
  {
    RawSqliteFile raw(databaseFile());
    // Tables and indexes share one set of names in SQLite, so the later CREATE INDEX of this name
    // fails. The file has a table but still version 0, so the open goes on to the create step.
    raw.exec(QStringLiteral("CREATE TABLE idx_expenses_date (x INTEGER)"));
  }
  auto db = openDatabase();
  const std::string failure = failureOf(countRows(db, QStringLiteral("items")));
  EXPECT_NE(failure.find("idx_expenses_date"), std::string::npos) << failure;
  await(db->close());

  RawSqliteFile raw(databaseFile());
  // Version 0 and the planted table alone show that whatever the step had made before the clash
  // was rolled back with it. A version written without its tables would make the next open take
  // the file for complete.
  EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 0);
  EXPECT_EQ(raw.texts(QStringLiteral("SELECT name FROM sqlite_master")), QStringList{QStringLiteral("idx_expenses_date")});
}

TEST_F(DatabaseOpening, WithoutADocumentsFolderEveryStatementFails) {
  AppPaths paths = folder.paths();
  // Builds the database by hand below, as openDatabase() would use the fixture's own folder. The
  // count runs twice to show that the error is repeated and not just given once.
  paths.documentsDir.clear();
  auto db = std::make_shared<AppDatabase>(openConnection(paths));
  EXPECT_EQ(failureOf(countRows(db, QStringLiteral("items"))), "The documents folder could not be found.");
  EXPECT_EQ(failureOf(countRows(db, QStringLiteral("items"))), "The documents folder could not be found.");
}

TEST_F(DatabaseOpening, ForeignKeysAreNotEnforced) {
  auto db = openDatabase();
  const std::int64_t category = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Masala chai"), category, 20.0)));
  // An item of a category that does not exist, and a deleted category its items still name.
  await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Ghost"), 999, 1.0)));
  // Gives the number of rows deleted. With enforcement on, the item naming category 999 would
  // already have been refused; the count of 2 that follows shows the delete did not take the items
  // along either.
  EXPECT_EQ(await(db->deleteWhere(db->categories(), db->categories().id.equals(category))), 1);
  EXPECT_EQ(await(countRows(db, QStringLiteral("items"))), 2);
}

TEST_F(DatabaseOpening, AfterCloseEveryUseFailsAndInvalidatingGivesANewInstanceOnTheSameFile) {
  ProviderContainer container(folder.overrides());
  std::shared_ptr<AppDatabase> first = container.read(appDatabaseProvider);
  await(first->insert(first->categories(), CategoriesCompanion::insert(QStringLiteral("Snacks"))));
  // Issued before the close: it still runs.
  Task<std::int64_t> beforeClose = countRows(first, QStringLiteral("categories"));
  spawn(std::move(beforeClose));
  await(first->close());
  EXPECT_TRUE(first->isClosed());
  const std::string closed =
      "Can't re-open a database after closing it. Please create a new database connection and open that instead.";
  EXPECT_EQ(failureOf(countRows(first, QStringLiteral("categories"))), closed);
  Task<std::int64_t> insertAfterClose =
      first->insert(first->categories(), CategoriesCompanion::insert(QStringLiteral("Late")));
  EXPECT_EQ(failureOf(std::move(insertAfterClose)), closed);

  container.invalidate(appDatabaseProvider);
  std::shared_ptr<AppDatabase> second = container.read(appDatabaseProvider);
  // The test still holds the first instance, so the second cannot have been given the same
  // address, and the comparison is a real one.
  EXPECT_NE(second, first);
  // 1 is the "Snacks" row written before the close. A 2 would mean that the insert refused after
  // the close had reached the file all the same.
  EXPECT_EQ(await(countRows(second, QStringLiteral("categories"))), 1);
}

TEST_F(DatabaseOpening, ClosedBeforeItsFirstStatementItNeverMakesTheFile) {
  std::shared_ptr<AppDatabase> db = openDatabase();
  await(db->close());
  EXPECT_NE(failureOf(countRows(db, QStringLiteral("categories"))), "no error");
  Task<void> transaction = db->transaction([](Transaction) -> Task<void> { co_return; });
  EXPECT_NE(failureOf(std::move(transaction)), "no error");
  // Lets go of the test's reference, so whatever the instance does when it is destroyed also
  // happens before the file is looked for.
  db.reset();
  // Waits for something that must not happen, so a passing run uses up the whole limit. A single
  // look at the file could miss one made late by another thread.
  EXPECT_FALSE(waitUntil([this] { return QFile::exists(databaseFile()); }, 500));
}

Task<void> insertTwiceAroundAHold(Transaction tx, const CategoriesTable* table) {
  Task<std::int64_t> first = tx.insert(*table, CategoriesCompanion::insert(QStringLiteral("Before")));
  co_await std::move(first);
  // This text has to equal the WorkerHold's marker character for character, as the recorder
  // compares whole statements. It runs through tx, so the worker stops with the transaction open
  // and only "Before" inserted.
  Task<std::vector<QueryRow>> holding = tx.customSelect(QStringLiteral("SELECT 'hold'")).get();
  co_await std::move(holding);
  Task<std::int64_t> second = tx.insert(*table, CategoriesCompanion::insert(QStringLiteral("After")));
  co_await std::move(second);
}

TEST_F(DatabaseOpening, ATransactionUnderWayWhenTheDatabaseClosesStillCommits) {
  WorkerHold hold(QStringLiteral("SELECT 'hold'"));
  std::shared_ptr<AppDatabase> db = openDatabase(hold.recorder());
  const CategoriesTable* table = &db->categories();
  // The lambda is not a coroutine itself but calls one, whose parameters are copied into the
  // coroutine's own frame. A coroutine lambda would read its captures from the lambda object,
  // which may be gone when it resumes.
  Task<void> transaction = db->transaction([table](Transaction tx) { return insertTwiceAroundAHold(tx, table); });
  bool committed = false;
  // Captures nothing for the same reason: this lambda is a temporary that ends with the statement,
  // while the coroutine may still be suspended. The flag is set only if the transaction ends
  // without an exception.
  spawn([](Task<void> running, bool* done) -> Task<void> {
    co_await std::move(running);
    *done = true;
  }(std::move(transaction), &committed));
  // Without this wait the close could come before the transaction had begun, and the test would
  // check a different case.
  ASSERT_EVENTUALLY(hold.reached());
  Task<void> closing = db->close();
  // Has to stand between calling close() and awaiting it. Released earlier, the transaction might
  // be over before the close; awaited earlier, the close would wait for a transaction that the
  // hold never lets finish.
  hold.release();
  await(std::move(closing));
  EXPECT_TRUE(committed);
  // 2 stands for "Before" and "After": the insert made after the hold was committed too, not just
  // the one ahead of it.
  EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("SELECT count(*) FROM categories")), 2);
}

TEST_F(DatabaseOpening, ASecondCloseEndsOnlyWhenTheFirstHas) {
  std::shared_ptr<AppDatabase> db = openDatabase();
  await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Snacks"))));
  // Empty until the count has ended. If the second close came back too early, the last check would
  // compare an empty optional with 1 and fail.
  std::optional<std::int64_t> counted;
  spawn([](Task<std::int64_t> counting, std::optional<std::int64_t>* into) -> Task<void> {
    *into = co_await std::move(counting);
  }(countRows(db, QStringLiteral("categories")), &counted));
  // The first close is started and not waited for, so the second one meets it under way. The count
  // was issued ahead of both and has to be finished when the second ends.
  spawn(db->close());
  await(db->close());
  EXPECT_EQ(counted, 1);
}

// dbprobe with no file opens the register's own file under `home`, as the register does.
QProcessEnvironment probeHomeEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home);
  // These variables would win over HOME when the standard folders are looked up, and could send
  // dbprobe to the real user's files.
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
    environment.remove(QString::fromLatin1(variable));
  }
  return environment;
}

TEST_F(DatabaseOpening, DbprobeCreatesTheRegistersFileInAFreshHome) {
  QProcess probe;
  probe.setProcessEnvironment(probeHomeEnvironment(folder.path()));
  probe.start(QStringLiteral(DBPROBE_PATH), {});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const QString output = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  // Spells out the folder and file name instead of using databaseFile(), so a change to where the
  // register keeps its data shows up here.
  const QString file = QDir(folder.path()).filePath(QStringLiteral("Documents/cartello.sqlite"));
  EXPECT_TRUE(output.startsWith(QStringLiteral("file: %1\nversion: 27\ntables: 28\n  categories\n").arg(file)))
      << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("indexes: %1\n  idx_bills_bill_date_time (bills)\n").arg(kIndexCount)));
  EXPECT_EQ(storedSchema(file), goldenSchema());

  // A file it cannot open: a message and exit code 1.
  const QString newer = QDir(folder.path()).filePath(QStringLiteral("newer.sqlite"));
  // The raw handle is a temporary and ends with this statement, before the process opens the file.
  // Setting the version is enough to make SQLite write a file with a header.
  RawSqliteFile(newer).exec(QStringLiteral("PRAGMA user_version = 30"));
  probe.start(QStringLiteral(DBPROBE_PATH), {newer});
  ASSERT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(probe.readAllStandardError()).contains(QStringLiteral("schema version 30")));
}

TEST_F(DatabaseOpening, ASecondProcessIsRefusedTheRegistersFileUntilTheFirstLetsItGo) {
  auto db = openDatabase();
  // Two instances of one process share the file: a reopen after a restore is never refused.
  auto again = openDatabase();
  // Both counts have to run before the probe starts: an instance opens the file, and so begins to
  // keep others out, only at its first statement.
  EXPECT_EQ(await(countRows(db, QStringLiteral("items"))), 0);
  EXPECT_EQ(await(countRows(again, QStringLiteral("items"))), 0);

  QProcess probe;
  // The probe finds its file from this home, and it must be the very one the fixture opened. The
  // path in the expected message checks that.
  probe.setProcessEnvironment(probeHomeEnvironment(folder.path()));
  probe.start(QStringLiteral(DBPROBE_PATH), {});
  ASSERT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitCode(), 1);
  const QString refusal = QString::fromUtf8(probe.readAllStandardError());
  EXPECT_TRUE(refusal.contains(QStringLiteral("The database %1 is already open in another Morvado register. Close that "
                                           "register first, then start this one again.")
                                .arg(databaseFile())))
      << refusal.toStdString();

  // Both instances share the file, so both are closed before the probe runs again; this time it
  // has to get in and exit with 0.
  await(db->close());
  await(again->close());
  probe.start(QStringLiteral(DBPROBE_PATH), {});
  ASSERT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace morvado::testing
