/*
 * Runs the backup and restore commands around LocalBackupArchive. Each one checks its arguments,
 * describes the register to the archive as a database, its absolute path, optional preferences and
 * a temporary folder, and then waits for the archive's task to end. Backup starts from a database
 * that exists, while restore also accepts a path with no file yet and claims that path before the
 * preferences are read. Exceptions from the work become a message on stderr and an exit code.
 */
#include "backup_commands.h"

#include "existing_database.h"
#include "posctl_command.h"

#include "core/database/database_file_claim.h"
#include "core/utils/run_task.h"
#include "features/backup/data/local_backup_archive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <iostream>

namespace posctl {

namespace {

using namespace morvado;

// For a well-formed command whose work failed; a wrong command line gives kBadInput instead.
constexpr int kBackupFailed = 1;

// Gives null when the option is absent. Otherwise the preferences are fully loaded before they are
// returned, and a failure to load reaches the caller's catch.
std::shared_ptr<Preferences> preferencesOf(const std::map<std::string, std::string>& options) {
  const auto file = options.find("preferences");
  if (file == options.end()) return nullptr;
  auto preferences = std::make_shared<Preferences>(QString::fromStdString(file->second));
  runTaskToCompletion(preferences->load());
  return preferences;
}

// The path is made absolute here, so the archive does not depend on the current folder.
LocalBackupArchive::Register registerOf(std::shared_ptr<AppDatabase> database, const QString& databaseFile,
                                        std::shared_ptr<Preferences> preferences) {
  return {.database = std::move(database),
          .databaseFile = QFileInfo(databaseFile).absoluteFilePath(),
          .preferences = std::move(preferences),
          .tempDir = QDir::tempPath()};
}

}  // namespace

int runBackupCommand(const std::vector<std::string>& arguments) {
  const auto options = readOptions(arguments, 2, {"preferences"});
  if (!options) {
    std::cerr << "usage: posctl backup <db> <out.zip> [--preferences <file>]\n";
    return kBadInput;
  }
  try {
    const ExistingDatabase open(arguments[0]);
    const LocalBackupArchive archive(
        registerOf(open.db(), QString::fromStdString(arguments[0]), preferencesOf(*options)));
    const QString target = QFileInfo(QString::fromStdString(arguments[1])).absoluteFilePath();
    runTaskToCompletion(archive.buildZipFile(target, QDateTime::currentDateTime()));
    std::cout << QDir::toNativeSeparators(target).toStdString() << '\n';
  } catch (const std::exception& error) {
    std::cerr << "posctl backup: " << error.what() << '\n';
    return kBackupFailed;
  }
  return kSucceeded;
}

// The database need not be there yet: a register set up anew takes its data from the archive.
int runRestoreCommand(const std::vector<std::string>& arguments) {
  const auto options = readOptions(arguments, 2, {"preferences"});
  if (!options) {
    std::cerr << "usage: posctl restore <archive.zip> <db> [--preferences <file>]\n";
    return kBadInput;
  }
  // QCoreApplication keeps references to argc and argv, so these locals are declared before it and
  // outlive it. The name is an array because argv needs writable characters, and the list ends in
  // a null pointer.
  int argc = 1;
  char name[] = "posctl";
  char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  const QString databaseFile = QFileInfo(QString::fromStdString(arguments[1])).absoluteFilePath();
  // Declared outside the try so that the catch block can still reach it and close it.
  const auto database = std::make_shared<AppDatabase>(LazyConnection::forFile(databaseFile));
  try {
    // A register running on the file keeps it: its open screens would go on with the replaced data. Claiming it
    // also completes a restore killed before it ended, so the settings are read after that.
    const std::shared_ptr<DatabaseFileClaim> claim = DatabaseFileClaim::claim(databaseFile);
    const LocalBackupArchive archive(registerOf(database, databaseFile, preferencesOf(*options)));
    runTaskToCompletion(
        archive.restoreFromZipFile(QString::fromStdString(arguments[0]), QDateTime::currentDateTime()));
    std::cout << "restored " << QDir::toNativeSeparators(databaseFile).toStdString() << '\n';
  } catch (const std::exception& error) {
    // The failure can come before or after the database was closed, so it is closed here only if
    // it is still open.
    if (!database->isClosed()) runTaskToCompletion(database->close());
    std::cerr << "posctl restore: " << error.what() << '\n';
    return kBackupFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
