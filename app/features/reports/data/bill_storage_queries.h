// The read side of the sales, for the reports, the dashboard, the exports and the bill history: live and archived
// bills always together (a bill id names one bill, in bills or in archived_bills). Sales figures leave out voided
// bills; bill lists and counts keep them. Each read sees one snapshot of the database, every amount is summed in
// whole paise, and days are the local calendar days of the range's time zone.
//
//   const ReportRange range = ReportRange::days(first, last);          // local midnight to midnight after `last`
//   std::vector<DayRevenue> days = co_await BillStorageQueries::dateWiseRevenue(executor, range);
//
// The executor is the app's database (container.read(appDatabaseProvider)) or a transaction to join. Nothing is
// caught: a database error fails the task. BillReads has the same reads for several in one snapshot.
#pragma once

#include "core/database/database_executor.h"
#include "features/reports/data/bill_reads.h"
#include "features/reports/data/report_halves.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

class BillStorageQueries {
 public:
  BillStorageQueries() = delete;

  // The 50 newest summary rows of the range (the other fields empty), newest first, voided ones included.
  static Task<std::vector<Bill>> recentBillsInRange(DatabaseExecutor executor, ReportRange range);
  // Every bill of the range with all its fields, newest first, voided ones included.
  static Task<std::vector<Bill>> billsInDateRange(DatabaseExecutor executor, ReportRange range);
  // The kitchen tickets billed into these bills, by ticket id; any number of ids.
  static Task<std::vector<KotTicket>> kotTicketsForBills(DatabaseExecutor executor, std::vector<std::int64_t> billIds);

  // The days with at least one counted bill, in date order; a day with none has no row.
  static Task<std::vector<DayRevenue>> dateWiseRevenue(DatabaseExecutor executor, ReportRange range);
  static Task<RevenueAndCount> revenueAndCount(DatabaseExecutor executor, ReportRange range);
  // Line totals by line name, revenue descending.
  static Task<std::vector<TopItemSalesRow>> topItemsByRevenue(DatabaseExecutor executor, ReportRange range, int limit);
  static Task<std::optional<QString>> topItemNameByRevenue(DatabaseExecutor executor, ReportRange range);
  // By trimmed payment mode, total descending; bills with a blank mode are in none.
  static Task<std::vector<TenderTotal>> tenderBreakdown(DatabaseExecutor executor, ReportRange range);
  // By the items' current categories; custom lines and lines of deleted items or categories are in none.
  static Task<std::vector<CategorySales>> categoryWiseSales(DatabaseExecutor executor, ReportRange range);
  // By HSN code, final total descending. The longest read of the reports: its range is read in halves, side by
  // side (report_halves.h), each half in a snapshot of its own.
  static Task<std::vector<HsnSummaryRow>> hsnSummaryInRange(ReportReaders readers, ReportRange range);
  static Task<std::int64_t> modifiedBillCount(DatabaseExecutor executor, ReportRange range);

  static Task<ProfitSummary> profitInRange(DatabaseExecutor executor, ReportRange range);
  static Task<InventoryTotals> inventoryTotals(DatabaseExecutor executor);
  static Task<std::vector<Item>> itemsLowestStock(DatabaseExecutor executor);
};

}  // namespace morvado
