// `posctl report <db> --from <YYYY-MM-DD> --to <YYYY-MM-DD> --query daily|tender|hsn|top|profit`: one report
// query over the file's live and archived bills for the local days from..to (both included), printed as JSON.
// Dates are YYYY-MM-DD local days; amounts are texts with two decimals ("300.30"), exact to the paisa.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runReportCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
