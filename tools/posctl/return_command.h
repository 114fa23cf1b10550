// `posctl return <database.sqlite> <bill id> [--all | --line <n> <qty>]`: returns
// the whole bill or one of its lines (counted from 1) through the return service,
// as the returns screen builds it, and prints the refund.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runReturnCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
