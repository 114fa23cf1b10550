// One register per database file. Two registers on one file would each sell from
// their own screen state and print one file's numbers twice, so the register
// claims its file when it opens it, and a second process claiming the same file
// is refused while the first one runs:
//
//   std::shared_ptr<DatabaseFileClaim> claim = DatabaseFileClaim::claim(file);  // throws DatabaseInUseException
//
// The claim is an operating-system lock on "<file>.lock": it ends with the process
// however the process ends (kill -9 too), so no stale claim is ever left behind.
// Within one process a file is claimed once and shared: the register's reading
// connection, and the new instance opened after a restore, take the same claim.
// It is let go when its last holder goes.
#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace morvado {

class DatabaseInUseException : public std::runtime_error {
 public:
  explicit DatabaseInUseException(const QString& file);
};

class DatabaseFileClaim {
 public:
  static std::shared_ptr<DatabaseFileClaim> claim(const QString& file);
  ~DatabaseFileClaim();
  DatabaseFileClaim(const DatabaseFileClaim&) = delete;
  DatabaseFileClaim& operator=(const DatabaseFileClaim&) = delete;

 private:
  explicit DatabaseFileClaim(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

}  // namespace morvado
