/*
 * Checks that opening a file of an earlier schema version brings it to the current schema without
 * losing a row or a value. Typically writeEarlierSchemaFile makes the old file, storedValues takes
 * a snapshot through a raw connection, an AppDatabase opens the file and answers a query, and the
 * expect helpers compare schema and values with the snapshot. Other tests kill the upgrade midway,
 * make a step fail or plant the remains of a rebuild, then open the file again. The last two hold
 * the recorded schema history against a new file and run the dbprobe program.
 */
#include "database/database_fixture.h"
#include "support/earlier_schema_file.h"

#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/quotation_items_table.h"
#include "core/database/sales_summary.h"
#include "core/database/schema_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Every value of every row, as SQLite's quote() writes it: table -> column ->
// values by row; sqlite_sequence as table name -> its sequence.
using FileValues = std::map<QString, std::map<QString, QStringList>>;

// Gives the columns in the table's own order, which differs between upgraded and new files, so
// callers sort them or put them in a set. The name goes into an SQL literal unescaped and must not
// contain a quote.
QStringList columnsOf(RawSqliteFile& raw, const QString& table) {
  return raw.texts(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

// Reads the file over its own connection, so it sees only what is committed. quote() keeps types
// apart: the integer 1 gives 1, the text gives '1', and a missing value gives NULL. Ordering each
// column by rowid makes the same index mean the same row in every column of a table.
FileValues storedValues(const QString& file) {
  RawSqliteFile raw(file);
  FileValues values;
  for (const QString& table : raw.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
    // Its rows are stored by table name below, so their order in sqlite_sequence does not matter
    // to a comparison.
    if (table == QLatin1String("sqlite_sequence")) continue;
    for (const QString& column : columnsOf(raw, table)) {
      values[table][column] = raw.texts(QStringLiteral("SELECT quote(%1) FROM %2 ORDER BY rowid")
                                            .arg(quoteIdentifier(column), quoteIdentifier(table)));
    }
  }
  // SQLite creates sqlite_sequence with the first AUTOINCREMENT table; this query needs a file
  // that has one.
  for (const QString& table : raw.texts(QStringLiteral("SELECT name FROM sqlite_sequence"))) {
    values[QStringLiteral("sqlite_sequence")][table] =
        raw.texts(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(table));
  }
  return values;
}

// Every value that was there before is there after, unchanged.
void expectValuesKept(const FileValues& before, const FileValues& after) {
  // Goes one way only: tables and columns that the upgrade added are not looked at here. A column
  // that has gone compares as an empty list, so bills.id with 3 and 7 before would fail. A table
  // without rows has no values to compare; its columns are checked by expectCurrentSchema.
  for (const auto& [table, columns] : before) {
    for (const auto& [column, values] : columns) {
      QStringList kept;
      if (const auto found = after.find(table); found != after.end() && found->second.count(column)) {
        kept = found->second.at(column);
      }
      EXPECT_EQ(kept, values) << table.toStdString() << "." << column.toStdString();
    }
  }
}

// Throws for a table the current schema does not have, so a test meeting one fails instead of
// passing over it.
const TableInfo& tableNamed(const QString& name) {
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    if (entity.table != nullptr && entity.table->name() == name) return *entity.table;
  }
  throw std::logic_error("no table " + name.toStdString());
}

QStringList sorted(QStringList texts) {
  texts.sort();
  return texts;
}

// The current version, every current column of every table, the schema's indexes, the look-up and the unique ones.
void expectCurrentSchema(const QString& file) {
  RawSqliteFile raw(file);
  // Written out rather than taken from schemaVersion, so a new version must be entered here and in
  // the dbprobe test's expected output.
  EXPECT_EQ(raw.integer(QStringLiteral("PRAGMA user_version")), 27);
  QStringList expectedIndexes;
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    // An entity without a table is an index, and its statement must match the text SQLite stored.
    if (entity.table == nullptr) {
      expectedIndexes << entity.createStatement;
      continue;
    }
    QStringList names;
    for (const ColumnInfo& column : entity.table->columns()) names << QString::fromLatin1(column.name);
    // Sorted, because ALTER TABLE adds a column at the end of the table, wherever the schema
    // declares it.
    EXPECT_EQ(sorted(columnsOf(raw, entity.table->name())), sorted(names)) << entity.table->name().toStdString();
  }
  // Counted before the other groups are added, so an index missing from both the entity list and
  // the file is still noticed.
  EXPECT_EQ(expectedIndexes.size(), 6);
  for (const QString& index : salesSummaryIndexStatements()) expectedIndexes << index;
  // SQLite keeps an index statement without its "IF NOT EXISTS".
  for (const QString& lookup : AppDatabase::lookupIndexStatements()) {
    expectedIndexes << QString(lookup).replace(QStringLiteral("IF NOT EXISTS "), QString());
  }
  for (const QString& unique : AppDatabase::uniqueIndexStatements()) {
    expectedIndexes << QString(unique).replace(QStringLiteral("IF NOT EXISTS "), QString());
  }
  // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no SQL text and are left out.
  // Comparing whole lists catches an extra index as well as a missing one.
  EXPECT_EQ(sorted(raw.texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))),
            sorted(expectedIndexes));
  // No rebuild copy may remain. The underscore is escaped because LIKE takes a bare one for any
  // character, which would also match a name such as "renew".
  EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%\\_new' ESCAPE '\\'")), 0);
  const std::vector<QString>& triggers = salesSummaryTriggerStatements();
  EXPECT_EQ(sorted(raw.texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger'"))),
            sorted(QStringList(triggers.begin(), triggers.end())));
}

// A column the upgrade added to rows that were there holds its default, or the
// row's id where the upgrade fills it so.
void expectAddedColumnsFilled(const QString& file, const FileValues& before) {
  const std::set<std::pair<QString, QString>> filledWithId{
      {QStringLiteral("bills"), QStringLiteral("bill_number")},
      {QStringLiteral("archived_bills"), QStringLiteral("bill_number")},
      {QStringLiteral("items"), QStringLiteral("sort_order")}};
  RawSqliteFile raw(file);
  for (const auto& [table, columns] : before) {
    // Not one of the schema's entities, so tableNamed would throw for it.
    if (table == QLatin1String("sqlite_sequence")) continue;
    for (const ColumnInfo& column : tableNamed(table).columns()) {
      const QString name = QString::fromLatin1(column.name);
      // The column was there before the upgrade; expectValuesKept compares its values.
      if (columns.count(name)) continue;
      // This is an SQL expression, evaluated for each row, not a finished value. For
      // bills.bill_number it is the column id, so the row with id 3 must hold 3.
      const QString expected = filledWithId.count({table, name}) ? QStringLiteral("id")
                               : column.defaultSql            ? QString::fromLatin1(column.defaultSql)
                                                              : QStringLiteral("NULL");
      // Counts the rows that differ from the expected value. As quote() writes NULL as text, a
      // NULL where a default belongs counts as a difference too.
      EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE quote(%2) IS NOT quote(%3)")
                                .arg(quoteIdentifier(table), quoteIdentifier(name), expected)),
                0)
          << table.toStdString() << "." << name.toStdString() << " should be " << expected.toStdString();
    }
  }
}

// Every row of every table reads through the typed layer, none of its
// non-nullable columns NULL.
void expectEveryRowReads(std::shared_ptr<AppDatabase> db) {
  for (const SchemaEntity& entity : AppDatabase::allSchemaEntities()) {
    if (entity.table == nullptr) continue;
    const CustomSelect query = db->customSelect(QStringLiteral("SELECT * FROM ") + entity.table->quotedName());
    for (const QueryRow& row : await(query.get())) {
      EXPECT_NO_THROW(entity.table->readFields(row, QString())) << entity.table->name().toStdString();
    }
  }
}

template <class T>
std::vector<double> quantitiesOf(std::shared_ptr<AppDatabase> db, const T& table) {
  // Ordered by id, so the result can be compared with a fixed list. T needs an id column, and its
  // rows a quantity.
  const SelectQuery<T> query = db->select(table).orderBy({table.id.asc()});
  std::vector<double> quantities;
  for (const auto& line : await(query.get())) quantities.push_back(line.quantity);
  return quantities;
}

// The parameter is the schema version that the file is written at.
class SchemaUpgradeFromEveryVersion : public DatabaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(SchemaUpgradeFromEveryVersion, OpensAtTheCurrentVersionWithEveryRowAndValue) {
  const int version = GetParam();
  ASSERT_EQ(writeEarlierSchemaFile(version, databaseFile()), QString());
  const FileValues before = storedValues(databaseFile());
  // The ids have a gap, so a column filled with the row's position (1, 2) cannot pass for one
  // filled with its id (3, 7).
  ASSERT_EQ(before.at(QStringLiteral("bills")).at(QStringLiteral("id")), QStringList({"3", "7"}));

  auto db = openDatabase();
  // Awaited before the raw connection looks at the file, so the upgrade has finished by then.
  EXPECT_EQ(await(countRows(db, QStringLiteral("bills"))), 2);
  expectCurrentSchema(databaseFile());
  expectValuesKept(before, storedValues(databaseFile()));
  expectAddedColumnsFilled(databaseFile(), before);
  expectEveryRowReads(db);

  const std::vector<double> fixtureQuantities{1.5, 2.0};
  EXPECT_EQ(quantitiesOf(db, db->billItems()), fixtureQuantities);
  // The fixture has archived lines from version 7 and quotation lines from version 8. A version 6
  // file therefore ends with both tables empty, a version 7 file with only the archived lines.
  EXPECT_EQ(quantitiesOf(db, db->archivedBillItems()), version >= 7 ? fixtureQuantities : std::vector<double>());
  EXPECT_EQ(quantitiesOf(db, db->quotationItems()), version >= 8 ? fixtureQuantities : std::vector<double>());
  // New lines go on after the highest id ever handed out, and keep their quantities.
  for (const auto& [quantity, id] : {std::pair{1.5, 10}, std::pair{2.0, 11}}) {
    const BillItem line = await(
        insertAndRead(db, &db->billItems(),
                      BillItemsCompanion::insert(3, QStringLiteral("Tea"), 10.0, 5.0, quantity, 10.0 * quantity)));
    EXPECT_EQ(line.quantity, quantity);
    EXPECT_EQ(line.id, id);
  }

  // Enforcement is a setting of the connection, not of the file, so it is asked through db and not
  // through a raw connection.
  const CustomSelect foreignKeys = db->customSelect(QStringLiteral("PRAGMA foreign_keys"));
  EXPECT_EQ(await(foreignKeys.get()).front().read<std::int64_t>(QStringLiteral("foreign_keys")), 0);
}

// Range leaves out its end: with schemaVersion 27 the tests run for versions 1 to 26.
INSTANTIATE_TEST_SUITE_P(EarlierVersions, SchemaUpgradeFromEveryVersion,
                         ::testing::Range(1, AppDatabase::schemaVersion));

using SchemaUpgrade = DatabaseTest;

// Run by the next test in a child process: opens the file it is given and is
// killed by its own trace as the rebuilt bill lines are about to take their
// table's name, with the old table already dropped.
TEST_F(SchemaUpgrade, ChildIsKilledInTheMiddleOfTheLineTableRebuild) {
  // In an ordinary run the variable is not set and the test skips itself.
  const QString file = qEnvironmentVariable("MORVADO_UPGRADE_FILE");
  if (file.isEmpty()) GTEST_SKIP() << "runs only as the child of AProcessKilledInTheRebuildLeavesTheFileWhole...";
  LazyConnection connection = LazyConnection::forFile(file);
  // Set before the connection is moved into the database, so that it sees the upgrade's
  // statements.
  connection.statementTrace = [](const QString& statement) {
    // SIGKILL cannot be caught: no destructor and no rollback runs, as in a real crash. The text
    // must equal the upgrade's statement exactly; if that is worded differently, the child goes on
    // to FAIL and the parent reports a normal exit.
    if (statement == QLatin1String("ALTER TABLE bill_items_new RENAME TO bill_items")) std::raise(SIGKILL);
  };
  auto db = std::make_shared<AppDatabase>(std::move(connection));
  await(countRows(db, QStringLiteral("bills")));
  FAIL() << "the upgrade went past the rename";
}

// Tells whether the rebuild has happened: item_id is NOT NULL before it and nullable after it. The
// column notnull is quoted because NOTNULL is an SQLite keyword.
bool itemIdIsNotNull(const QString& file) {
  return RawSqliteFile(file).integer(
             QStringLiteral("SELECT \"notnull\" FROM pragma_table_info('bill_items') WHERE name = 'item_id'")) == 1;
}

TEST_F(SchemaUpgrade, AProcessKilledInTheRebuildLeavesTheFileWholeAndTheNextOpenFinishes) {
  // The steps before the rebuild stay done; the rebuild's own step is undone whole.
  for (const int version : {5, 10}) {
    QFile::remove(databaseFile());
    ASSERT_EQ(writeEarlierSchemaFile(version, databaseFile()), QString());
    const FileValues before = storedValues(databaseFile());

    // A process of its own is needed, since the kill would end the whole test run. It is this same
    // program, filtered to the one test, and it learns the file's path from the environment.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVADO_UPGRADE_FILE"), databaseFile());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SchemaUpgrade.ChildIsKilledInTheMiddleOfTheLineTableRebuild")});
    ASSERT_TRUE(child.waitForFinished(120000));
    // A child that skipped or failed its test exits normally, so this also proves that the kill
    // took place.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

    // SQLite undoes the transaction the child left unfinished when the file is next read, so the
    // version and the table must both be those from before the rebuild.
    EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("PRAGMA user_version")), 10) << version;
    EXPECT_TRUE(itemIdIsNotNull(databaseFile())) << version;
    EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name "
                                                                   "LIKE '%\\_new' ESCAPE '\\'")),
              0)
        << version;
    expectValuesKept(before, storedValues(databaseFile()));

    auto db = openDatabase();
    EXPECT_EQ(await(countRows(db, QStringLiteral("bill_items"))), 2);
    await(db->close());
    expectCurrentSchema(databaseFile());
    // Shows that the second opening really did the rebuild, and did not only raise the version.
    EXPECT_FALSE(itemIdIsNotNull(databaseFile()));
    expectValuesKept(before, storedValues(databaseFile()));
  }
}

TEST_F(SchemaUpgrade, AFailedStepLeavesTheFileWholeAtTheVersionBeforeItAndTheNextStartTriesAgain) {
  ASSERT_EQ(writeEarlierSchemaFile(15, databaseFile()), QString());
  // A view where the version-16 step puts a table: its last statement, the
  // index on expenses, fails after the step has added its columns.
  RawSqliteFile(databaseFile())
      .exec(QStringLiteral("CREATE VIEW expenses AS SELECT bill_date_time AS expense_date FROM bills"));
  // Only tables are recorded, so the view is not part of the snapshot and dropping it later
  // changes nothing in the comparison.
  const FileValues before = storedValues(databaseFile());

  auto db = openDatabase();
  const std::string failure = failureOf(countRows(db, QStringLiteral("bills")));
  EXPECT_NE(failure.find("views may not be indexed"), std::string::npos) << failure;
  // A later query must report the same failure and not run against a half-upgraded file.
  EXPECT_EQ(failureOf(countRows(db, QStringLiteral("items"))), failure);
  await(db->close());
  EXPECT_EQ(RawSqliteFile(databaseFile()).integer(QStringLiteral("PRAGMA user_version")), 15);
  // Compared for equality, not with expectValuesKept: the columns the step had added before it
  // failed must be gone as well.
  EXPECT_EQ(storedValues(databaseFile()), before);

  // With the cause removed, a newly opened database must get through the same step.
  RawSqliteFile(databaseFile()).exec(QStringLiteral("DROP VIEW expenses"));
  auto next = openDatabase();
  EXPECT_EQ(await(countRows(next, QStringLiteral("bills"))), 2);
  await(next->close());
  expectCurrentSchema(databaseFile());
  expectValuesKept(before, storedValues(databaseFile()));
}

TEST_F(SchemaUpgrade, ALeftoverOfAnInterruptedRebuildDoesNotBlockTheNextOneNorLoseRows) {
  // left describes the case in a failure message; statements is the SQL that brings the file into
  // that state.
  struct Case {
    const char* left;
    const char* statements;
  };
  // The two cases need opposite handling of bill_items_new. In the first it is worthless, with one
  // row and other columns, and the real lines are in bill_items. In the second it holds the only
  // copy of the lines and bill_items does not exist. Throwing it away in both cases, or keeping it
  // in both, would fail one of them.
  const std::vector<Case> cases{
      {"an unfinished copy beside the table",
       "CREATE TABLE bill_items_new (id INTEGER PRIMARY KEY, note TEXT); INSERT INTO bill_items_new VALUES (1, 'x')"},
      {"the full copy, the table dropped before the rename", "ALTER TABLE bill_items RENAME TO bill_items_new"},
  };
  for (const Case& each : cases) {
    QFile::remove(databaseFile());
    ASSERT_EQ(writeEarlierSchemaFile(10, databaseFile()), QString());
    // Taken before the leftover is planted, so both cases are measured against the intact file.
    const FileValues before = storedValues(databaseFile());
    RawSqliteFile(databaseFile()).exec(QString::fromLatin1(each.statements));

    auto db = openDatabase();
    EXPECT_EQ(await(countRows(db, QStringLiteral("bill_items"))), 2) << each.left;
    await(db->close());
    expectCurrentSchema(databaseFile());
    expectValuesKept(before, storedValues(databaseFile()));
  }
}

// A restore checks a file against the schema's history at the file's version; at this version that history must be
// exactly what a new register creates, every table and every column, and name no column the schema does not have.
TEST_F(SchemaUpgrade, TheSchemasHistoryAtThisVersionIsWhatANewFileHas) {
  auto db = openDatabase();
  EXPECT_EQ(await(countRows(db, QStringLiteral("bills"))), 0);
  await(db->close());
  RawSqliteFile raw(databaseFile());
  std::map<QString, std::set<QString>> created;
  for (const QString& table :
       raw.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
    const QStringList columns = columnsOf(raw, table);
    created[table] = std::set<QString>(columns.begin(), columns.end());
  }
  // Equality works both ways: a table or column missing from the history fails, and so does one
  // that only the history names.
  EXPECT_EQ(schemaColumnsAt(AppDatabase::schemaVersion), created);

  for (const TableHistory& history : tableHistories()) {
    SCOPED_TRACE(history.table);
    EXPECT_LE(history.since, AppDatabase::schemaVersion);
    std::set<QString> columns;
    for (const ColumnInfo& column : schemaTable(history.table).columns()) columns.insert(QString::fromLatin1(column.name));
    for (const auto& [column, since] : history.laterColumns) {
      EXPECT_TRUE(columns.contains(QString::fromLatin1(column))) << column;
      // Later must mean strictly later: a column as old as its table does not belong in
      // laterColumns. For a table since version 7, a column since 8 passes and one since 7 fails.
      EXPECT_GT(since, history.since) << column;
      EXPECT_LE(since, AppDatabase::schemaVersion) << column;
    }
  }
}

TEST_F(SchemaUpgrade, DbprobeWritesAnEarlierFileAndOpeningItUpgradesIt) {
  const QString file = QDir(folder.path()).filePath(QStringLiteral("v9.sqlite"));
  QProcess probe;
  probe.start(QStringLiteral(DBPROBE_PATH), {QStringLiteral("make-fixture"), QStringLiteral("9"), file});
  ASSERT_TRUE(probe.waitForFinished(60000));
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  // The whole output is compared, so any further line from make-fixture would fail.
  EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()),
            QStringLiteral("file: %1\nversion: 9\ntables: 14\n").arg(file));
  EXPECT_EQ(RawSqliteFile(file).integer(QStringLiteral("PRAGMA user_version")), 9);
  EXPECT_EQ(RawSqliteFile(file).text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

  probe.start(QStringLiteral(DBPROBE_PATH), {QStringLiteral("open"), file});
  ASSERT_TRUE(probe.waitForFinished(60000));
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  // Only the beginning is compared; open may print more after the table count.
  EXPECT_TRUE(QString::fromUtf8(probe.readAllStandardOutput())
                  .startsWith(QStringLiteral("file: %1\nversion: 27\ntables: 28\n").arg(file)));
  expectCurrentSchema(file);

  // Refused, and an existing file is never written over.
  struct Refusal {
    QStringList arguments;
    int exitCode;
    const char* message;
  };
  const std::vector<Refusal> refusals{
      {{"make-fixture", "9", file}, 1, "exists already; a fixture is only written to a new file."},
      {{"make-fixture", "27", file + "27"}, 1, "There is no earlier schema version 27; give one from 1 to 26."},
      {{"make-fixture", "0", file + "0"}, 1, "There is no earlier schema version 0; give one from 1 to 26."},
      {{"make-fixture", "nine", file + "nine"}, 2, "usage: dbprobe"},
      {{"make-fixture", "9"}, 2, "usage: dbprobe"},
      {{"open"}, 2, "usage: dbprobe"},
  };
  const FileValues upgraded = storedValues(file);
  for (const Refusal& refusal : refusals) {
    probe.start(QStringLiteral(DBPROBE_PATH), refusal.arguments);
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString complaint = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_EQ(probe.exitCode(), refusal.exitCode) << refusal.arguments.join(' ').toStdString();
    EXPECT_TRUE(complaint.contains(QString::fromLatin1(refusal.message))) << complaint.toStdString();
  }
  EXPECT_EQ(storedValues(file), upgraded);
  // The refused calls created no file, and no journal is left beside the database.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("v9.sqlite")});
}

}  // namespace
}  // namespace morvado::testing
