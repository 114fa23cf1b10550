#include "core/database/batch.h"

namespace morvado {

void Batch::add(const TableInfo& table, PresentColumns record, const std::function<QString()>& recordText) {
  table.validateIntegrity(record, true, recordText);
  statements_.push_back({table.insertStatement(record.mask()), record.takeValues()});
  tables_.insert(table.name());
}

}  // namespace morvado
