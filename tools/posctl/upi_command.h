// `posctl upi <id> <name> <amount> [note]`: the UPI payment link of the bill's QR code.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runUpiCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
