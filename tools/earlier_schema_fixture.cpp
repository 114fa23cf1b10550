/*
 * Builds a database of an earlier schema version by working backwards from the current table
 * descriptions. For each table that existed at the version, the later columns are dropped, a few
 * definitions are put back to their older form, and a CREATE TABLE statement and two INSERTs are
 * made from the columns that remain. The CREATE statements go into an OpenPlan and run as the
 * session opens; the inserts run after that, followed by the change to the AUTOINCREMENT
 * sequences. If a step in the session fails, the partly written file is removed and the error
 * passed on.
 */
#include "earlier_schema_fixture.h"

#include "core/database/generated/generated_app_database.h"
#include "core/database/schema_history.h"
#include "core/database/sqlite_session.h"
#include "core/database/table_info.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morvado {

namespace {

// An index and the first schema version that has it.
struct IndexHistory {
  int since;
  const char* statement;
};

// A fixture gets the indexes whose version is not above its own: version 9 gets the first three,
// version 16 the first four.
constexpr std::array<IndexHistory, 6> kIndexHistories{{
    {7, "CREATE INDEX idx_bills_bill_date_time ON bills (bill_date_time)"},
    {7, "CREATE INDEX idx_archived_bills_bill_date_time ON archived_bills (bill_date_time)"},
    {8, "CREATE INDEX idx_quotations_created ON quotations (created_at)"},
    {16, "CREATE INDEX idx_expenses_date ON expenses (expense_date)"},
    {19, "CREATE INDEX idx_staff_attendance_date ON staff_attendance (date)"},
    {20, "CREATE INDEX idx_stock_movements_item ON stock_movements (item_id, created_at)"},
}};

// The version that rebuilt the line tables with a nullable item_id.
constexpr int kNullableItemIdVersion = 11;

// The length of this array is also the number of rows per table. sampleValue tells only row 0 from
// the others, and the sequence value of 9 set later has to stay above the largest id here.
constexpr std::array<std::int64_t, 2> kRowIds{3, 7};

bool isLineTable(const TableInfo& table) {
  return table.name() == QLatin1String("bill_items") || table.name() == QLatin1String("archived_bill_items") ||
         table.name() == QLatin1String("quotation_items");
}

// One column as the fixture's table declares it.
struct FixtureColumn {
  QString name;
  QString definition;
  ColumnKind kind;
  bool nullable;
  // The column's place in the current table, not among the columns kept for the version, so a
  // column has the same sample values in every fixture that contains it.
  int position;
};

// Keeps the current column order and leaves out columns added after the version. The result drives
// both the CREATE TABLE and the INSERTs, so the two agree.
std::vector<FixtureColumn> columnsAt(const TableHistory& history, const TableInfo& table, int version) {
  std::vector<FixtureColumn> columns;
  const std::span<const ColumnInfo> all = table.columns();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ColumnInfo& info = all[i];
    if (columnSince(history, info.name) > version) continue;
    FixtureColumn column{QString::fromLatin1(info.name), table.columnDefinition(static_cast<int>(i)), info.kind,
                         info.nullable, static_cast<int>(i)};
    // Only the declared type changes; the kind stays as it is, so the samples are still 1.5 and
    // 2.0. SQLite's INTEGER affinity keeps 1.5 as a real and stores 2.0 as the integer 2.
    if (isLineTable(table) && column.name == QLatin1String("quantity")) {
      column.definition = QStringLiteral("\"quantity\" INTEGER NOT NULL");
    }
    // The definition and the nullable flag must change together. If nullable stayed true,
    // sampleValue would give NULL for the second row and the NOT NULL column would refuse it.
    if (isLineTable(table) && column.name == QLatin1String("item_id") && version < kNullableItemIdVersion) {
      column.definition.replace(QStringLiteral("INTEGER NULL"), QStringLiteral("INTEGER NOT NULL"));
      column.nullable = false;
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

QString createStatement(const TableInfo& table, const std::vector<FixtureColumn>& columns) {
  QStringList parts;
  for (const FixtureColumn& column : columns) parts << column.definition;
  bool autoIncrement = false;
  for (const ColumnInfo& info : table.columns()) autoIncrement = autoIncrement || info.autoIncrement;
  // SQLite accepts AUTOINCREMENT only in a column's own INTEGER PRIMARY KEY definition, and a
  // table may have just one primary key. The separate clause is therefore added only when no
  // column is autoincrementing.
  if (!autoIncrement) parts << QStringLiteral("PRIMARY KEY (\"id\")");
  for (const std::vector<int>& key : table.uniqueKeys()) {
    QStringList names;
    // Key entries are positions in the table's current columns, so they must not be looked up in
    // the shortened list for the version.
    for (int column : key) names << quoteIdentifier(QString::fromLatin1(table.columns()[column].name));
    parts << QStringLiteral("UNIQUE (%1)").arg(names.join(QStringLiteral(", ")));
  }
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.quotedName(), parts.join(QStringLiteral(", ")));
}

// The order of the tests matters: the id is settled first, then NULL for the second row of a
// nullable column, and only then a value by kind.
SqlValue sampleValue(const FixtureColumn& column, std::size_t row) {
  const std::int64_t id = kRowIds[row];
  if (column.name == QLatin1String("id")) return id;
  if (row == 1 && column.nullable) return {};
  switch (column.kind) {
    case ColumnKind::integer:
      // A reference names a row of the other table; two in one row name different ones.
      if (column.name.endsWith(QLatin1String("_id"))) {
        // A column at position 1 gives 7 in the first row and 3 in the second; one at position 2
        // gives 3 and then 7. Both ids exist in each table.
        return kRowIds[(row + static_cast<std::size_t>(column.position)) % kRowIds.size()];
      }
      // An integer column at position 4 gets 104 in the first row and 0 in the second.
      return std::int64_t{row == 0 ? 100 + column.position : 0};
    case ColumnKind::real:
      if (column.name == QLatin1String("quantity")) return row == 0 ? 1.5 : 2.0;
      // A real column at position 5 gets 5.25 in the first row and 15.0 in the second.
      return row == 0 ? column.position + 0.25 : column.position + 10.0;
    case ColumnKind::text:
      return QStringLiteral("%1 %2").arg(column.name).arg(id);
    case ColumnKind::boolean:
      return std::int64_t{row == 0 ? 1 : 0};
    case ColumnKind::dateTime:
      // Positions are 1000 apart and rows 1 apart, so no two columns or rows of a table share a
      // time.
      return std::int64_t{1'700'000'000 + column.position * 1000 + static_cast<std::int64_t>(row)};
  }
  return {};
}

// Names, placeholders and arguments grow in the same loop, so each "?" is bound to the value of
// the column named at its place.
SqlStatement insertStatement(const TableInfo& table, const std::vector<FixtureColumn>& columns, std::size_t row) {
  QStringList names;
  QStringList placeholders;
  SqlStatement statement;
  for (const FixtureColumn& column : columns) {
    names << quoteIdentifier(column.name);
    placeholders << QStringLiteral("?");
    statement.arguments.push_back(sampleValue(column, row));
  }
  statement.sql =
      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
          .arg(table.quotedName(), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
  return statement;
}

// The empty suffix stands for the database itself, the others for the files SQLite may leave
// beside it. Removing a file that is not there does nothing.
void removeWithJournals(const QString& file) {
  for (const QString& suffix :
       {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
    QFile::remove(file + suffix);
  }
}

}  // namespace

int writeEarlierSchemaFixture(int version, const QString& file) {
  if (version < kFirstEarlierSchemaVersion || version > kLastEarlierSchemaVersion) {
    throw std::invalid_argument(QStringLiteral("There is no earlier schema version %1; give one from %2 to %3.")
                                    .arg(version)
                                    .arg(kFirstEarlierSchemaVersion)
                                    .arg(kLastEarlierSchemaVersion)
                                    .toStdString());
  }
  // A fixture never takes the place of a file that may hold a shop's data.
  if (QFileInfo::exists(file)) {
    // The clean-up after a failure depends on this check as well: it deletes the file by name, so
    // an existing one must be turned away before the session starts.
    throw std::invalid_argument(
        QStringLiteral("%1 exists already; a fixture is only written to a new file.").arg(file).toStdString());
  }

  OpenPlan plan;
  plan.file = file;
  plan.sqliteLibraries = defaultSqliteLibraryNames();
  plan.schemaVersion = version;
  std::vector<SqlStatement> rows;
  int tables = 0;
  for (const TableHistory& history : tableHistories()) {
    if (history.since > version) continue;
    const TableInfo& table = schemaTable(history.table);
    const std::vector<FixtureColumn> columns = columnsAt(history, table, version);
    plan.createStatements.push_back(createStatement(table, columns));
    for (std::size_t row = 0; row < kRowIds.size(); ++row) rows.push_back(insertStatement(table, columns, row));
    ++tables;
  }
  for (const IndexHistory& index : kIndexHistories) {
    if (index.since <= version) plan.createStatements.push_back(QString::fromLatin1(index.statement));
  }
  // Has to be the last statement. SQLite adds a table's row to sqlite_sequence at its first insert
  // and raises it to the largest id, here 7; run earlier, this would find no rows to change. The
  // next generated id is then 10.
  rows.push_back({QStringLiteral("UPDATE sqlite_sequence SET seq = 9"), {}});

  SqliteSession session;
  try {
    session.open(plan);
    session.runAll(rows);
    // As the register kept its files before it used a write-ahead log.
    session.run(QStringLiteral("PRAGMA journal_mode = DELETE"));
    session.close();
  } catch (...) {
    // The session is closed before the files are removed, as Windows does not delete a file that
    // is still open.
    session.close();
    removeWithJournals(file);
    throw;
  }
  return tables;
}

}  // namespace morvado
