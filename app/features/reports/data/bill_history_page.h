// One page of the bill history: every bill ever recorded, live and archived, voided ones included, newest first,
// 100 to a page. A page asked for beyond the last (bills went since) gives the last one.
//
//   BillHistoryPage shown = co_await loadBillHistoryPage(container.read(billRepositoryProvider), 3);
//   shown.page == 2 when there are 250 bills
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/utils/task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

class BillRepository;

inline constexpr int kBillHistoryPageSize = 100;

struct BillHistoryPage {
  std::vector<Bill> bills;
  std::int64_t total = 0;  // live and archived bills, voided ones included
  int page = 0;            // zero-based, within [0, pageCount - 1]
  int pageCount = 1;
};

// 1 for no bills.
int billHistoryPageCount(std::int64_t total);
Task<BillHistoryPage> loadBillHistoryPage(std::shared_ptr<const BillRepository> bills, int page);

}  // namespace morvado
