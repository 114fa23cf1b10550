// Which tables and columns each schema version of the register's file had: the
// version a table came with, and its columns that came later. A new column or
// table of a later version takes its place here with its version.
//
//   std::map<QString, std::set<QString>> expected = schemaColumnsAt(9);   // the tables of version 9, their columns
#pragma once

#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace morvado {

class TableInfo;

// The current table of that name; throws std::logic_error for a name the schema does not have.
const TableInfo& schemaTable(const char* name);

struct TableHistory {
  const char* table;
  int since;
  std::vector<std::pair<const char*, int>> laterColumns;
};

// In the order of the schema.
const std::vector<TableHistory>& tableHistories();

// The version that brought the column into its table.
int columnSince(const TableHistory& history, const char* column);

// Every table of `version` (1 up to the current one), with the columns it had then.
std::map<QString, std::set<QString>> schemaColumnsAt(int version);

}  // namespace morvado
