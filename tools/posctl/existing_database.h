// What posctl's report commands share: an existing register database opened as the register opens it (an older
// file is upgraded first), with the event loop its reads resume on, closed at the end; and their "--name value"
// options.
#pragma once

#include "core/database/app_database.h"

#include <QCoreApplication>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace posctl {

// The connection of a command that writes the file: it claims the file as the register does, waiting a few seconds
// for another tool to finish with it, so no restore is carried out beside it.
morvado::LazyConnection writingConnection(const QString& file);

enum class Access { reads, writes };

class ExistingDatabase {
 public:
  // Throws std::runtime_error when there is no such file: a report never creates one.
  explicit ExistingDatabase(const std::string& file, Access access = Access::reads);
  ~ExistingDatabase();
  ExistingDatabase(const ExistingDatabase&) = delete;
  ExistingDatabase& operator=(const ExistingDatabase&) = delete;

  std::shared_ptr<morvado::AppDatabase> db() const { return db_; }

 private:
  int argc_ = 1;
  char name_[7] = "posctl";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_;
  std::shared_ptr<morvado::AppDatabase> db_;
};

// The arguments after the first `positional` ones as "--name value" pairs, each name one of `allowed` and given once;
// none when they are not of that form.
std::optional<std::map<std::string, std::string>> readOptions(const std::vector<std::string>& arguments,
                                                              std::size_t positional,
                                                              const std::set<std::string>& allowed);

}  // namespace posctl
