// posctl staff-add and staff-verify: staff members and their PINs on a database
// file, through the register's own staff repository.
//
//   posctl staff-add shop.sqlite "Asha" 4821 --role manager    # prints the new member's id
//   posctl staff-verify shop.sqlite 4821                       # prints "Asha", or exits 1
//
// A manager is stored as an admin; --role also takes owner, admin and cashier (the default).
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runStaffAddCommand(const std::vector<std::string>& arguments);
int runStaffVerifyCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
