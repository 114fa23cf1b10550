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
// It is let go when its last holder goes. The tools that write the file (posctl's
// writing commands, the headless waiter server) claim it as the register does, so
// a restore is never carried out beside them.
#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace morvado {

class DatabaseInUseException : public std::runtime_error {
 public:
  explicit DatabaseInUseException(const QString& file);
};

class DatabaseFileClaim {
 public:
  // Waits up to `patience` for another process to let go of the file (the tools that write take turns so).
  static std::shared_ptr<DatabaseFileClaim> claim(const QString& file, std::chrono::milliseconds patience = {});
  // Whether `path` names a database this process has claimed, or its "-wal", "-shm" or "-journal".
  static bool isClaimedDatabaseFile(const QString& path);
  ~DatabaseFileClaim();
  DatabaseFileClaim(const DatabaseFileClaim&) = delete;
  DatabaseFileClaim& operator=(const DatabaseFileClaim&) = delete;

 private:
  static std::shared_ptr<DatabaseFileClaim> claimNow(const QString& file);
  explicit DatabaseFileClaim(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

// The journal of a restore of the file (see ReplacementJournal), finished by the first process that claims it.
QString restoreJournalOf(const QString& databaseFile);

// Claims the file for a moment, which completes a restore killed before it ended (the database, the pictures and
// the settings all go back or forward together); does nothing while another process holds the file. The register
// calls it before it reads its settings.
void completeInterruptedRestore(const QString& databaseFile);

}  // namespace morvado
