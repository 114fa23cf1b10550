// `posctl gstr1 <db> --period YYYY-MM --xlsx <out.xlsx> [--preferences <file>]`: the month's GST return of the
// file's live and archived bills and its credit notes, written as the GSTR-1 workbook. The shop's GSTIN and state
// come from the register's preferences, "preferences.json" beside the database unless given. Prints the invoice
// and cancelled counts and the return's warnings.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runGstr1Command(const std::vector<std::string>& arguments);

}  // namespace posctl
