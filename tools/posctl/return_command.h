// `posctl return <database.sqlite> <bill id> [--all | --line <n> <qty>] [--preferences <file>]`: returns
// the whole bill or one of its lines (counted from 1) through the return service,
// as the returns screen builds it, and prints the refund. With GST invoicing on in
// the preferences file given, the return is numbered as a credit note, as the
// returns screen numbers it, and the number is printed too.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runReturnCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
