// posctl search: the items the register's grid finds for a search text, with
// the register's own search, on a database file:
//
//   posctl search shop.sqlite "product 4999"
//
// One line per match in the register's order: code, name and price, separated
// by tabs; a last line says when more items match than the register shows.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runSearchCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
