#include "core/database/app_database.h"

#include "core/database/schema_migrations.h"

#include <QDir>

#include <stdexcept>

namespace morvado {

AppDatabase::AppDatabase(LazyConnection connection)
    : DatabaseExecutor(std::make_shared<DatabaseConnection>(std::move(connection), schema()), nullptr) {}

Task<void> AppDatabase::close() const { return DatabaseConnection::close(connection_); }

DatabaseSchema AppDatabase::schema() {
  DatabaseSchema schema;
  schema.version = schemaVersion;
  for (const SchemaEntity& entity : allSchemaEntities()) schema.createStatements.push_back(entity.createStatement);
  schema.lookupIndexStatements = lookupIndexStatements();
  schema.uniqueIndexStatements = uniqueIndexStatements();
  schema.upgrade = upgradeSchema;
  return schema;
}

LazyConnection openConnection(const AppPaths& paths) {
  LazyConnection connection;
  connection.resolveFile = [documents = paths.documentsDir] {
    if (documents.isEmpty()) throw std::runtime_error("The documents folder could not be found.");
    return QDir(documents).filePath(QString::fromLatin1(kDatabaseFileName));
  };
  return connection;
}

}  // namespace morvado
