/*
 * Turns the column indexes of each unique key into SQL names, keeping keys and columns in their
 * order.
 */
#include "core/database/table_support.h"

namespace morvado {

std::vector<QStringList> TableBase::uniqueKeys() const {
  std::vector<QStringList> keys;
  for (const auto& key : info_.uniqueKeys()) {
    QStringList names;
    for (int column : key) names << QString::fromUtf8(info_.columns()[column].name);
    keys.push_back(names);
  }
  return keys;
}

}  // namespace morvado
