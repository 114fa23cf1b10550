/*
 * Opens a register database that must already exist, closes it at the end, and parses the "--name
 * value" options of the commands that use it. An ExistingDatabase owns both the Qt application and
 * the database, in that order, because the closing task still needs the event loop.
 * writingConnection also serves commands that may create their file.
 */
#include "existing_database.h"

#include "core/utils/run_task.h"

#include <QFileInfo>

#include <iostream>
#include <stdexcept>

namespace posctl {

namespace {

QString existingFile(const std::string& file) {
  const QString path = QString::fromStdString(file);
  // A directory is refused as well as a missing path. The test comes before a connection is made,
  // so a mistyped name can't leave a new database behind.
  if (!QFileInfo(path).isFile()) throw std::runtime_error("no database file " + file);
  return path;
}

// As long as SQLite waits for another writer's lock.
constexpr std::chrono::seconds kWriterClaimPatience{5};

morvado::LazyConnection connectionFor(const std::string& file, Access access) {
  const QString path = existingFile(file);
  return access == Access::writes ? writingConnection(path) : morvado::LazyConnection::forFile(path);
}

}  // namespace

morvado::LazyConnection writingConnection(const QString& file) {
  morvado::LazyConnection connection = morvado::LazyConnection::forFile(file);
  connection.claimFile = true;
  connection.claimPatience = kWriterClaimPatience;
  return connection;
}

ExistingDatabase::ExistingDatabase(const std::string& file, Access access)
    : application_(argc_, argv_), db_(std::make_shared<morvado::AppDatabase>(connectionFor(file, access))) {}

// Runs while application_ still exists, as db_->close() needs its loop. Errors are printed because
// a destructor must not throw.
ExistingDatabase::~ExistingDatabase() {
  try {
    morvado::runTaskToCompletion(db_->close());
  } catch (const std::exception& error) {
    std::cerr << "posctl: " << error.what() << '\n';
  }
}

std::optional<std::map<std::string, std::string>> readOptions(const std::vector<std::string>& arguments,
                                                              std::size_t positional,
                                                              const std::set<std::string>& allowed) {
  // The first test protects the subtraction, which is unsigned and would wrap. With one positional
  // argument, {"shop.sqlite", "--period", "2024-04"} leaves 2, a whole pair.
  if (arguments.size() < positional || (arguments.size() - positional) % 2 != 0) return std::nullopt;
  std::map<std::string, std::string> options;
  for (std::size_t i = positional; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    // A bare "--" is too short to hold a name. The dashes are cut off before the lookup, so
    // `allowed` lists names such as "period".
    if (name.size() < 3 || name.rfind("--", 0) != 0 || !allowed.contains(name.substr(2))) return std::nullopt;
    // emplace doesn't replace an earlier value; it reports the repeated name, and the whole set is
    // refused.
    if (!options.emplace(name.substr(2), arguments[i + 1]).second) return std::nullopt;
  }
  return options;
}

}  // namespace posctl
