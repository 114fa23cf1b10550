/*
 * Splits the planned rows by whether a matched item is attached, so both counts add up to the row
 * count.
 */
#include "features/inventory/data/item_import_plan.h"

#include <algorithm>

namespace morvado {

int ItemImportPlan::newCount() const {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return !row.existing; }));
}

int ItemImportPlan::updateCount() const {
  return static_cast<int>(rows.size()) - newCount();
}

}  // namespace morvado
