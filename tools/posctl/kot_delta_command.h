// posctl kot-delta: what a table's next KOT would carry.
#pragma once

#include <string>
#include <vector>

namespace posctl {

// `posctl kot-delta <sent.json> <current.json>`, both in the cart fixture form
// of `posctl cart`: the lines the kitchen has not had ("added"), then the lines
// it had that are gone ("removed"), each line as its name and quantity.
int runKotDeltaCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
