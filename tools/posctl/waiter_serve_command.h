// posctl waiter-serve <db> [--port N] [--discovery-port N] [--preferences <file>]:
// the register's waiter server on a database file, headless, until it is
// stopped (SIGINT, SIGTERM, or "quit" on standard input). Port 0 takes a free
// one (the discovery port is 8738 unless given). The first line of its standard
// output is always (the log goes to standard error):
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
