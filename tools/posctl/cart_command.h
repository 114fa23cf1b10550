// `posctl cart <fixture.json>`: each line's discount, total and tax and the
// cart's totals, by their names in the model.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runCartCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
