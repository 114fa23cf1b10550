// dbprobe: opens (or creates) a register database and prints its schema version,
// tables and indexes, so a file can be checked without the register.
//
//   build/tools/dbprobe                      the register's own file in the documents folder
//   build/tools/dbprobe path/to/file.sqlite
#include "core/database/app_database.h"
#include "core/utils/run_task.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

namespace {

using namespace morvado;

struct SchemaReport {
  std::int64_t version = 0;
  QStringList tables;
  QStringList indexes;
};

Task<SchemaReport> probe(std::shared_ptr<AppDatabase> db) {
  SchemaReport report;
  const CustomSelect versionQuery = db->customSelect(QStringLiteral("PRAGMA user_version"));
  Task<std::vector<QueryRow>> readingVersion = versionQuery.get();
  const std::vector<QueryRow> version = co_await std::move(readingVersion);
  report.version = version.front().read<std::int64_t>(QStringLiteral("user_version"));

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Morvado"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() > 1 || (arguments.size() == 1 && arguments.front().startsWith(QLatin1Char('-')))) {
    err << "usage: dbprobe [database file]\n";
    return 2;
  }

  LazyConnection connection =
      arguments.isEmpty() ? openConnection(AppPaths::standard()) : LazyConnection::forFile(arguments.front());
  QString file;
  try {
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
