/*
 * Offers the report reads as tasks, each on a database executor and in its own snapshot. Nearly
 * all go through one helper that packs a BillReads function with its arguments and hands both to
 * readInSnapshot. The HSN summary differs: it is read in halves, whose sums are joined before rows
 * are made. Two separate calls here may see different states of the database.
 */
#include "features/reports/data/bill_storage_queries.h"

#include "core/database/read_snapshot.h"

namespace morvado {

namespace {

// One of BillReads in a snapshot of its own.
template <class R, class... Parameters, class... Arguments>
Task<R> readAlone(DatabaseExecutor executor, R (*read)(SqliteSession&, Parameters...), Arguments... arguments) {
  // The arguments are moved into the function object because the read may run after this call has
  // returned; references to the parameters would dangle by then. Parameters and Arguments are
  // separate packs since the types differ: a read takes const ReportRange&, while the stored value
  // is a plain ReportRange.
  return readInSnapshot<R>(std::move(executor), [read, ... arguments = std::move(arguments)](SqliteSession& session) {
    return read(session, arguments...);
  });
}

}  // namespace

Task<std::vector<Bill>> BillStorageQueries::recentBillsInRange(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::recentBillsInRange, std::move(range));
}

Task<std::vector<Bill>> BillStorageQueries::billsInDateRange(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::billsInDateRange, std::move(range));
}

Task<std::vector<KotTicket>> BillStorageQueries::kotTicketsForBills(DatabaseExecutor executor,
                                                                    std::vector<std::int64_t> billIds) {
  // The whole id list travels inside the task, so the caller need not keep its own vector alive.
  return readAlone(std::move(executor), &BillReads::kotTicketsForBills, std::move(billIds));
}

Task<std::vector<DayRevenue>> BillStorageQueries::dateWiseRevenue(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::dateWiseRevenue, std::move(range));
}

Task<RevenueAndCount> BillStorageQueries::revenueAndCount(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::revenueAndCount, std::move(range));
}

Task<std::vector<TopItemSalesRow>> BillStorageQueries::topItemsByRevenue(DatabaseExecutor executor, ReportRange range,
                                                                        int limit) {
  // The limit follows the range because readAlone passes the arguments on in the order given.
  return readAlone(std::move(executor), &BillReads::topItemsByRevenue, std::move(range), limit);
}

Task<std::optional<QString>> BillStorageQueries::topItemNameByRevenue(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::topItemNameByRevenue, std::move(range));
}

Task<std::vector<TenderTotal>> BillStorageQueries::tenderBreakdown(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::tenderBreakdown, std::move(range));
}

Task<std::vector<CategorySales>> BillStorageQueries::categoryWiseSales(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::categoryWiseSales, std::move(range));
}

Task<std::vector<HsnSummaryRow>> BillStorageQueries::hsnSummaryInRange(ReportReaders readers, ReportRange range) {
  // Each half yields sums and not finished rows, because a code sold in both halves must end up in
  // one row. The later half is added into the earlier one.
  Task<HsnSums> summing = readInHalves<HsnSums>(std::move(readers), std::move(range), &BillReads::hsnSumsInRange,
                                                 [](HsnSums& earlier, HsnSums later) { addHsnSums(earlier, later); });
  // Rows are built once, from the joined sums. This needs the awaited result, which makes this
  // method a coroutine itself, while the others simply return the task they are given.
  co_return hsnSummaryRows(co_await std::move(summing));
}

Task<std::int64_t> BillStorageQueries::modifiedBillCount(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::modifiedBillCount, std::move(range));
}

Task<ProfitSummary> BillStorageQueries::profitInRange(DatabaseExecutor executor, ReportRange range) {
  return readAlone(std::move(executor), &BillReads::profitInRange, std::move(range));
}

Task<InventoryTotals> BillStorageQueries::inventoryTotals(DatabaseExecutor executor) {
  // Without a range both packs are empty, and the read receives the session alone.
  return readAlone(std::move(executor), &BillReads::inventoryTotals);
}

Task<std::vector<Item>> BillStorageQueries::itemsLowestStock(DatabaseExecutor executor) {
  return readAlone(std::move(executor), &BillReads::itemsLowestStock);
}

}  // namespace morvado
