// dbprobe: opens (or creates) a register database and prints its schema version,
// tables and indexes, so a file can be checked without the register; opening a
// file of an older version upgrades it. It also writes databases as earlier
// versions left them, to try the upgrade on.
//
//   build/tools/dbprobe                                the register's own file in the documents folder
//   build/tools/dbprobe [open] path/to/file.sqlite
//   build/tools/dbprobe make-fixture 9 v9.sqlite      a new file at schema version 9, with sample rows
#include "earlier_schema_fixture.h"

#include "core/database/app_database.h"
#include "core/utils/run_task.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

namespace {

using namespace morvado;

// Holds copies of the names rather than rows, so it can still be read after probe has closed the
// database.
struct SchemaReport {
  std::int64_t version = 0;
  QStringList tables;
  QStringList indexes;
};

// The shared_ptr is taken by value, so the coroutine's own frame keeps the database alive while it
// is suspended. Both queries are copied into the report before the close, and the report is
// returned only when the close has finished.
Task<SchemaReport> probe(std::shared_ptr<AppDatabase> db) {
  SchemaReport report;
  const CustomSelect versionQuery = db->customSelect(QStringLiteral("PRAGMA user_version"));
  Task<std::vector<QueryRow>> readingVersion = versionQuery.get();
  const std::vector<QueryRow> version = co_await std::move(readingVersion);
  report.version = version.front().read<std::int64_t>(QStringLiteral("user_version"));

  // Leaves out SQLite's own entries, such as sqlite_sequence and the automatic indexes of UNIQUE
  // keys. Views and triggers pass this filter but go into neither list.
  const CustomSelect entitiesQuery = db->customSelect(QStringLiteral(
      "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
  Task<std::vector<QueryRow>> readingEntities = entitiesQuery.get();
  const std::vector<QueryRow> entities = co_await std::move(readingEntities);
  for (const QueryRow& entity : entities) {
    const QString type = entity.read<QString>(QStringLiteral("type"));
    const QString name = entity.read<QString>(QStringLiteral("name"));
    if (type == QLatin1String("table")) report.tables << name;
    if (type == QLatin1String("index")) {
      report.indexes << QStringLiteral("%1 (%2)").arg(name, entity.read<QString>(QStringLiteral("tbl_name")));
    }
  }
  Task<void> closing = db->close();
  co_await std::move(closing);
  co_return report;
}

QString usage() {
  return QStringLiteral("usage: dbprobe [open] [database file]\n"
                        "       dbprobe make-fixture <schema version %1-%2> <new database file>\n")
      .arg(kFirstEarlierSchemaVersion)
      .arg(kLastEarlierSchemaVersion);
}

// Returns 2 for a malformed command line and 1 when the fixture cannot be written. A version that
// is a number but out of range, such as 0, is refused by writeEarlierSchemaFixture and so gives 1.
int makeFixture(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  bool isNumber = false;
  // value(0) gives an empty string when there are no arguments. That leaves isNumber false, so the
  // size can be checked afterwards.
  const int version = arguments.value(0).toInt(&isNumber);
  if (arguments.size() != 2 || !isNumber) {
    err << usage();
    return 2;
  }
  try {
    const int tables = writeEarlierSchemaFixture(version, arguments[1]);
    out << "file: " << arguments[1] << "\n"
        << "version: " << version << "\n"
        << "tables: " << tables << "\n";
  } catch (const std::exception& error) {
    err << "dbprobe: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

int printSchema(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  // A leading dash is taken for a mistyped option: "--help" prints the usage instead of becoming
  // the name of a new database.
  if (arguments.size() > 1 || (arguments.size() == 1 && arguments.front().startsWith(QLatin1Char('-')))) {
    err << usage();
    return 2;
  }
  LazyConnection connection =
      arguments.isEmpty() ? openConnection(AppPaths::standard()) : LazyConnection::forFile(arguments.front());
  // Declared outside the try so that the error message can name the file. It is still empty if
  // resolving the path is what failed.
  QString file;
  try {
    // The path must be asked for before the connection is moved into the database.
    file = connection.resolveFile();
    auto db = std::make_shared<AppDatabase>(std::move(connection));
    const SchemaReport report = runTaskToCompletion(probe(db));
    out << "file: " << file << "\n"
        << "version: " << report.version << "\n"
        << "tables: " << report.tables.size() << "\n";
    for (const QString& table : report.tables) out << "  " << table << "\n";
    out << "indexes: " << report.indexes.size() << "\n";
    for (const QString& index : report.indexes) out << "  " << index << "\n";
  } catch (const std::exception& error) {
    err << "dbprobe: " << (file.isEmpty() ? QString() : file + QStringLiteral(": ")) << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Morvado"));
  // Both streams are buffered and flushed when main returns, so the commands hand back exit codes;
  // a call to exit() would lose their text.
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const QString command = arguments.value(0);
  if (command == QLatin1String("make-fixture")) return makeFixture(arguments.mid(1), out, err);
  if (command == QLatin1String("open")) {
    // "open" by itself is refused rather than falling back to the register's own file, which is
    // used only when there are no arguments at all.
    if (arguments.size() != 2) {
      err << usage();
      return 2;
    }
    return printSchema(arguments.mid(1), out, err);
  }
  return printSchema(arguments, out, err);
}
