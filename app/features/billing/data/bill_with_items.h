// One saved bill with its lines, wherever it is kept. Readers of a bill by id go
// through readBillWithItems: the live tables win, the archive is read only when
// the live one has no such id, and an archived bill comes back as live rows with
// every field as it was, so callers never know where it came from.
//
//   std::optional<BillWithItems> found = co_await readBillWithItems(tx, database, billId);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct BillWithItems {
  Bill bill;
  std::vector<BillItem> items;

  bool operator==(const BillWithItems&) const = default;
};

// Statements go to `executor` (the database, or a transaction that joins them);
// `database` gives the tables. None when the id is in neither bill table.
Task<std::optional<BillWithItems>> readBillWithItems(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                                                     std::int64_t billId);

}  // namespace morvado
