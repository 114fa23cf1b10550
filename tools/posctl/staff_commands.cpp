/*
 * Adds a staff member to a database file, or finds the member a PIN belongs to. Both commands open
 * the file as an ExistingDatabase, wrap it in a fresh repository through staffOn and run a single
 * repository task to completion. Results go to standard output and messages to standard error.
 */
#include "staff_commands.h"

#include "existing_database.h"
#include "posctl_command.h"

#include "core/utils/run_task.h"
#include "features/staff/data/staff_repository.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>

namespace posctl {

namespace {

constexpr int kNoSuchMember = 1;

// Both "admin" and "manager" give the admin role, so the two cannot be told apart once stored. The
// match is exact: "Cashier" with a capital gives none.
std::optional<morvado::StaffUserRole> roleNamed(const std::string& name) {
  static const std::map<std::string, morvado::StaffUserRole> roles{{"owner", morvado::StaffUserRole::owner},
                                                                   {"admin", morvado::StaffUserRole::admin},
                                                                   {"manager", morvado::StaffUserRole::admin},
                                                                   {"cashier", morvado::StaffUserRole::cashier}};
  const auto found = roles.find(name);
  if (found == roles.end()) return std::nullopt;
  return found->second;
}

// The register's repository with a throttle of its own: each run checks one PIN.
std::shared_ptr<morvado::StaffRepository> staffOn(const std::shared_ptr<morvado::AppDatabase>& database) {
  // The throttle is made anew with each repository, so it carries no count over from an earlier
  // command.
  return std::make_shared<morvado::StaffRepository>(
      database, std::make_shared<morvado::PinThrottle>(std::make_shared<morvado::SystemClock>()));
}

}  // namespace

int runStaffAddCommand(const std::vector<std::string>& arguments) {
  const std::optional<std::map<std::string, std::string>> options = readOptions(arguments, 3, {"role"});
  // The options are read before the number of arguments is looked at, so readOptions also gets
  // lists shorter than three.
  if (arguments.size() < 3 || !options) {
    std::cerr << "posctl staff-add: give a database file, a name and a PIN [--role manager|cashier]\n";
    return kBadInput;
  }
  // Without --role the member becomes a cashier. An empty value here therefore means one thing
  // only: a role was given and roleNamed does not know it.
  const std::optional<morvado::StaffUserRole> role =
      options->contains("role") ? roleNamed(options->at("role")) : morvado::StaffUserRole::cashier;
  if (!role) {
    std::cerr << "posctl staff-add: the role is one of owner, admin, manager and cashier\n";
    return kBadInput;
  }
  try {
    const ExistingDatabase database(arguments[0], Access::writes);
    // The repository is a temporary that lasts until the end of this statement, so the task has to
    // finish within it; keeping the task for later would leave it without its repository.
    const std::int64_t id = morvado::runTaskToCompletion(staffOn(database.db())->addStaff(
        QString::fromStdString(arguments[1]), QString::fromStdString(arguments[2]), *role));
    std::cout << id << '\n';
    return kSucceeded;
  } catch (const morvado::StaffRefused& refused) {
    std::cerr << "posctl staff-add: " << refused.what() << '\n';
    return kBadInput;
  } catch (const std::exception& error) {
    std::cerr << "posctl staff-add: " << error.what() << '\n';
    return kBadInput;
  }
}

int runStaffVerifyCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    std::cerr << "posctl staff-verify: give a database file and a PIN\n";
    return kBadInput;
  }
  try {
    const ExistingDatabase database(arguments[0], Access::writes);
    const std::optional<morvado::StaffUser> member =
        morvado::runTaskToCompletion(staffOn(database.db())->verifyPin(QString::fromStdString(arguments[1])));
    // An unknown PIN is told by the exit status alone, with no message, unlike an error, which is
    // explained on standard error.
    if (!member) return kNoSuchMember;
    std::cout << member->name.toStdString() << '\n';
    return kSucceeded;
  } catch (const std::exception& error) {
    std::cerr << "posctl staff-verify: " << error.what() << '\n';
    return kBadInput;
  }
}

}  // namespace posctl
