// Category-wise receipts: the category of each bill line's catalogue item, and
// the lines grouped under their categories in name order.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/utils/task.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace morvado {

using CategoryNameByItemId = std::map<std::int64_t, QString>;

// Two reads at most (the items, then their categories), none for lines without
// catalogue items. An item whose category is gone is under "Other"; a line whose
// item is gone gets no entry. A database error reaches the caller.
Task<CategoryNameByItemId> categoryNamesForBillItems(std::shared_ptr<AppDatabase> db, std::vector<BillItem> items);

struct ReceiptCategoryGroup {
  QString category;
  std::vector<std::size_t> lines;  // places in the bill's lines, in bill order
};

// Groups in plain character order of their names (upper case first); lines
// without a known category under "Other".
std::vector<ReceiptCategoryGroup> groupBillItemsByCategory(const std::vector<BillItem>& items,
                                                           const CategoryNameByItemId& categoryNameByItemId);

}  // namespace morvado
