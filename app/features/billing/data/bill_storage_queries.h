// Reads over live and archived bills together, as the bill history shows them:
// one list, newest first, voided bills included. A bill id names one bill, in
// bills or in archived_bills, so the two never overlap.
//
//   std::vector<Bill> page = co_await BillStorageQueries::mergedBillsRecentPaged(*database, 100, 200);
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/bills_table.h"

#include <cstdint>
#include <vector>

namespace morvado {

class BillStorageQueries {
 public:
  // Summary rows: id, the time, the amounts, payment mode, customer, numbers,
  // status and void reason, staff name, GST fields; the other fields are empty.
  // Bills of the same second come newest id first, so pages never overlap.
  static Task<std::vector<Bill>> mergedBillsRecentPaged(DatabaseExecutor executor, int limit, int offset);
  static Task<std::int64_t> mergedBillsTotalCount(DatabaseExecutor executor);
};

}  // namespace morvado
