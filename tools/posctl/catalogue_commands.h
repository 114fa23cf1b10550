// posctl's catalogue commands, on a database file (created when missing):
//
//   posctl seed shop.sqlite bakery                 the kind's sample, into an empty catalogue
//   posctl items-export shop.sqlite items.xlsx     every item as an items sheet (.csv or .xlsx)
//   posctl items-import shop.sqlite items.csv      the plan: what the file was read as (its encoding, the
//                                                  header row), new, update and skipped, each issue with
//                                                  its row as the spreadsheet numbers it
//   posctl items-import shop.sqlite items.csv --apply [--no-update] [--no-stock]
//
// The wholesale column goes to and from the register's wholesale prices in its
// preferences file: "preferences.json" beside the database, or --preferences <file>.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runSeedCommand(const std::vector<std::string>& arguments);
int runItemsExportCommand(const std::vector<std::string>& arguments);
int runItemsImportCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
