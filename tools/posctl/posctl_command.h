// One command of posctl: `posctl <name> <arguments…>`.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace posctl {

// Exit statuses of every command.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;     // the work itself failed (a refused file, a database error)
constexpr int kBadInput = 2;  // wrong arguments or a malformed input file

// Arguments a command cannot take; its message says which (exit status kBadInput).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments, as shown by `posctl` without any
  std::string_view summary;
  int (*run)(const std::vector<std::string>& arguments);
};

}  // namespace posctl
