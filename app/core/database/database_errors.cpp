/*
 * Builds the sentence of each database error when the exception is constructed. A schema version
 * error picks between two texts, one for a file newer than this build and one for a version that
 * is never written. SQLite errors also keep code, message and statement apart, for callers that
 * need more than the sentence.
 */
#include "core/database/database_errors.h"

namespace morvado {

namespace {

std::string versionMessage(int storedVersion, int supportedVersion) {
  // A stored version of 7 with 5 supported takes this branch; a stored -1 takes the text below.
  if (storedVersion > supportedVersion) {
    return QStringLiteral("This database was written by a newer version of Morvado (schema version %1; this "
                          "version reads %2). Update Morvado to open it; the file was left unchanged.")
        .arg(storedVersion)
        .arg(supportedVersion)
        .toStdString();
  }
  // A negative version: no version of the register writes one.
  return QStringLiteral("This database has schema version %1, which Morvado never writes; the file was left "
                        "unchanged.")
      .arg(storedVersion)
      .toStdString();
}

}  // namespace

// A message "database is locked" with code 5 gives "database is locked (code 5)"; the statement is
// not part of what().
SqliteException::SqliteException(int extendedCode, const QString& message, const QString& statement)
    : std::runtime_error(QStringLiteral("%1 (code %2)").arg(message).arg(extendedCode).toStdString()),
      extendedCode_(extendedCode),
      message_(message),
      statement_(statement) {}

DatabaseClosedException::DatabaseClosedException()
    : std::runtime_error(
          "Can't re-open a database after closing it. Please create a new database connection and open that "
          "instead.") {}

SchemaVersionException::SchemaVersionException(int storedVersion, int supportedVersion)
    : std::runtime_error(versionMessage(storedVersion, supportedVersion)), storedVersion_(storedVersion) {}

TransactionEndedException::TransactionEndedException()
    : std::logic_error("This transaction has already ended; run the statement on the database instead.") {}

}  // namespace morvado
