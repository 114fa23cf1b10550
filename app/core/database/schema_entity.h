// The schema's entities in creation order: the tables, then the indexes.
#pragma once

#include <QString>

namespace morvado {

class TableInfo;

// An index holds only the statement that creates it.
struct SchemaIndex {
  QString createStatement;
};

struct SchemaEntity {
  const TableInfo* table = nullptr;  // nullptr for an index
  QString createStatement;
};

}  // namespace morvado
