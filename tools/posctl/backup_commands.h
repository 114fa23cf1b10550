// posctl backup / restore: the register's backup archive written from a
// database file and put back into one, as the Backup & Sync panel does.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runBackupCommand(const std::vector<std::string>& arguments);
int runRestoreCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
