// posctl waiter-serve <db> [--port N] [--preferences <file>]: the register's
// waiter server on a database file, headless, until it is stopped (SIGINT,
// SIGTERM, or "quit" on standard input). Its first line of output:
//
//   waiter server at http://192.168.1.20:8737/ pairing code 482913
//
// Phones that pair wait for approval as on the register: each shows as a line
// "pending <name> (<address>)", and a line "approve" on standard input allows
// every device waiting ("approved <name>").
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runWaiterServeCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
