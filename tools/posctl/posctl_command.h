// One command of posctl: `posctl <name> <arguments…>`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace posctl {

// Exit statuses of every command.
constexpr int kSucceeded = 0;
constexpr int kBadInput = 2;  // wrong arguments or a malformed input file

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments, as shown by `posctl` without any
  std::string_view summary;
  int (*run)(const std::vector<std::string>& arguments);
};

}  // namespace posctl
