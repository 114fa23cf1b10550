/*
 * Works out how many pages the bills fill and loads one of them, pulling the requested number into
 * range first.
 */
#include "features/reports/data/bill_history_page.h"

#include "features/billing/data/bill_repository.h"

#include <algorithm>

namespace morvado {

int billHistoryPageCount(std::int64_t total) {
  if (total <= 0) return 1;
  // Rounds up: 100 bills make 1 page, 101 make 2.
  return static_cast<int>((total - 1) / kBillHistoryPageSize + 1);
}

Task<BillHistoryPage> loadBillHistoryPage(std::shared_ptr<const BillRepository> bills, int page) {
  BillHistoryPage shown;
  shown.total = co_await bills->getTotalBillCount();
  shown.pageCount = billHistoryPageCount(shown.total);
  shown.page = std::clamp(page, 0, shown.pageCount - 1);
  // Page 2 skips 200 bills.
  if (shown.total > 0) shown.bills = co_await bills->getAllBills(kBillHistoryPageSize, shown.page * kBillHistoryPageSize);
  co_return shown;
}

}  // namespace morvado
