// `posctl gstin <text>`: whether the text is a valid GSTIN (and its state), or
// why not. `posctl fy <YYYY-MM-DD>`: the financial-year label of a date.
#pragma once

#include <string>
#include <vector>

namespace posctl {

// Exit status of `gstin` for a text that is no valid GSTIN.
constexpr int kInvalidGstin = 1;

int runGstinCommand(const std::vector<std::string>& arguments);
int runFinancialYearCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
