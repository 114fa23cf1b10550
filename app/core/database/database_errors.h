// The errors of the database layer. Each what() is a sentence a caller can show.
#pragma once

#include <QString>

#include <stdexcept>

namespace morvado {

// A write refused by the write check before any SQL ran.
class InvalidDataException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error reported by SQLite: a constraint, a file that is no database, ...
class SqliteException : public std::runtime_error {
 public:
  SqliteException(int extendedCode, const QString& message, const QString& statement);

  int extendedCode() const { return extendedCode_; }
  const QString& message() const { return message_; }
  // The SQL text that failed (values are bound, never part of it); empty at open.
  const QString& statement() const { return statement_; }

 private:
  int extendedCode_;
  QString message_;
  QString statement_;
};

// Use of a database after close().
class DatabaseClosedException : public std::runtime_error {
 public:
  DatabaseClosedException();
};

// A file of a newer schema version than this build's, or of none the register
// writes (below 0); the file is left as it is.
class SchemaVersionException : public std::runtime_error {
 public:
  SchemaVersionException(int storedVersion, int supportedVersion);

  int storedVersion() const { return storedVersion_; }

 private:
  int storedVersion_;
};

// A transaction handle used after its transaction ended.
class TransactionEndedException : public std::logic_error {
 public:
  TransactionEndedException();
};

}  // namespace morvado
