// `posctl checkout <database.sqlite> <cart.json>`: writes the cart fixture (the
// form of `posctl cart`) as one bill into the database file, created or
// upgraded as the register opens it, and prints the stored bill's id, number
// and totals. Numbers follow the bills already in the file.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runCheckoutCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
