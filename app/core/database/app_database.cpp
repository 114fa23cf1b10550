/*
 * Sets up one writing and two read-only connections to the same file and closes them in a fixed
 * order. Ordinary statements go through the writer, which is the connection of the inherited
 * executor, and each report accessor wraps one reader. The readers wait for a shared future that
 * the writer fulfils once it has tried to open, which is why the accessors first tell the writer
 * to open.
 */
#include "core/database/app_database.h"

#include "core/database/sales_summary.h"
#include "core/database/schema_migrations.h"

#include <QDir>

#include <algorithm>
#include <future>
#include <mutex>

#include <stdexcept>

namespace morvado {

// Delegates so that the three connections are made together before the base class takes the
// writer.
AppDatabase::AppDatabase(LazyConnection connection) : AppDatabase(connectionsOf(std::move(connection))) {}

AppDatabase::AppDatabase(Connections connections)
    : DatabaseExecutor(std::move(connections.writer), nullptr),
      reports_(std::move(connections.reader)),
      reportsBeside_(std::move(connections.readerBeside)) {}

AppDatabase::Connections AppDatabase::connectionsOf(LazyConnection connection) {
  // The reader opens once the writer has tried its open: a new file is created, an older one upgraded, first.
  auto opened = std::make_shared<std::promise<void>>();
  // A promise throws when it is fulfilled twice, so the flag lets only the first open attempt
  // through. Both sit behind shared pointers because neither can be copied.
  auto once = std::make_shared<std::once_flag>();
  // Copied before onOpenTried is set below, so a reader cannot fulfil the promise it is itself
  // waiting for.
  LazyConnection reader = connection;
  reader.readOnly = true;
  reader.openAfter = opened->get_future().share();
  connection.onOpenTried = [opened, once] { std::call_once(*once, [&opened] { opened->set_value(); }); };
  return {std::make_shared<DatabaseConnection>(std::move(connection), schema()),
          std::make_shared<DatabaseConnection>(reader, schema()),
          std::make_shared<DatabaseConnection>(reader, schema())};
}

Subscription AppDatabase::listenToChanges(std::set<QString> tables, std::function<void()> onChange) const {
  return connection_->listenToTableUpdates(
      [tables = std::move(tables), onChange = std::move(onChange)](const TableUpdate& update) {
        const std::set<QString>& changed = update.tables;
        // One match is enough, and onChange runs once per update: listening to A and B, an update
        // of A, B and C gives one call.
        if (std::any_of(changed.begin(), changed.end(), [&tables](const QString& table) { return tables.count(table) > 0; })) {
          onChange();
        }
      });
}

DatabaseExecutor AppDatabase::reports() const {
  // Without this, a report issued as the very first statement would wait for a writer that nothing
  // has asked to open.
  connection_->openNow();
  return DatabaseExecutor(reports_, nullptr);
}

DatabaseExecutor AppDatabase::reportsBeside() const {
  connection_->openNow();
  return DatabaseExecutor(reportsBeside_, nullptr);
}

void AppDatabase::interruptReports() const {
  reports_->interrupt();
  reportsBeside_->interrupt();
}

Task<void> AppDatabase::close() const {
  // This runs at the call itself, before the task is awaited, because close is not a coroutine.
  // The readers close first, so a long report would otherwise hold up the whole close.
  interruptReports();
  // closeAll gets its own references, so the closing can finish after this object is gone.
  return closeAll({connection_, reports_, reportsBeside_});
}

// The readers first: the writer's close is the file's last.
Task<void> AppDatabase::closeAll(Connections connections) {
  Task<void> closingReader = DatabaseConnection::close(std::move(connections.reader));
  co_await std::move(closingReader);
  Task<void> closingBeside = DatabaseConnection::close(std::move(connections.readerBeside));
  co_await std::move(closingBeside);
  Task<void> closingWriter = DatabaseConnection::close(std::move(connections.writer));
  co_await std::move(closingWriter);
}

DatabaseSchema AppDatabase::schema() {
  DatabaseSchema schema;
  schema.version = schemaVersion;
  // The entities come before the summary indexes and triggers, since SQLite refuses either on a
  // table that does not exist yet.
  for (const SchemaEntity& entity : allSchemaEntities()) schema.createStatements.push_back(entity.createStatement);
  for (const QString& index : salesSummaryIndexStatements()) schema.createStatements.push_back(index);
  for (const QString& trigger : salesSummaryTriggerStatements()) schema.createStatements.push_back(trigger);
  schema.lookupIndexStatements = lookupIndexStatements();
  schema.uniqueIndexStatements = uniqueIndexStatements();
  schema.upgrade = upgradeSchema;
  return schema;
}

LazyConnection openConnection(const AppPaths& paths) {
  LazyConnection connection;
  connection.resolveFile = [documents = paths.documentsDir] {
    // Thrown when the connection resolves its file, not while the provider builds the database
    // object.
    if (documents.isEmpty()) throw std::runtime_error("The documents folder could not be found.");
    return QDir(documents).filePath(QString::fromLatin1(kDatabaseFileName));
  };
  connection.claimFile = true;
  return connection;
}

const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider{
    "appDatabaseProvider",
    [](Ref& ref) { return std::make_shared<AppDatabase>(openConnection(ref.watch(appPathsProvider))); }};

}  // namespace morvado
