// The report reads as they run on the database's worker, on its session: BillStorageQueries wraps each in a
// snapshot of its own, and a caller that needs several figures of one moment (an export of several reports, a
// GST return) runs them together inside one readInSnapshot.
//
// Every read takes live and archived bills together. Sales figures leave out voided bills; the bill lists and the
// counts of bills keep them. Bills of the same second come in id order (newest first: the higher id), so pages and
// lists never overlap or skip a bill.
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/database/sqlite_session.h"
#include "features/reports/data/hsn_sums.h"
#include "features/reports/data/profit_summary.h"
#include "features/reports/data/report_range.h"
#include "features/reports/data/sales_report_rows.h"

#include <optional>
#include <vector>

namespace morvado {

class BillReads {
 public:
  BillReads() = delete;

  // Bills, voided ones included, newest first.
  // The 50 newest summary rows of the range (BillListQueries::summaryRows).
  static std::vector<Bill> recentBillsInRange(SqliteSession& session, const ReportRange& range);
  // Every bill of the range with all its fields.
  static std::vector<Bill> billsInDateRange(SqliteSession& session, const ReportRange& range);
  // The kitchen tickets billed into these bills, by id; any number of ids.
  static std::vector<KotTicket> kotTicketsForBills(SqliteSession& session, const std::vector<std::int64_t>& billIds);

  // Sales of counted bills.
  static std::vector<DayRevenue> dateWiseRevenue(SqliteSession& session, const ReportRange& range);
  static RevenueAndCount revenueAndCount(SqliteSession& session, const ReportRange& range);
  // Revenue descending, then name.
  static std::vector<TopItemSalesRow> topItemsByRevenue(SqliteSession& session, const ReportRange& range, int limit);
  static std::optional<QString> topItemNameByRevenue(SqliteSession& session, const ReportRange& range);
  // Total descending, then mode.
  static std::vector<TenderTotal> tenderBreakdown(SqliteSession& session, const ReportRange& range);
  // Categories of live sales first, then those only in archived sales; each part by revenue, then name.
  static std::vector<CategorySales> categoryWiseSales(SqliteSession& session, const ReportRange& range);
  // Final total descending, then code.
  static std::vector<HsnSummaryRow> hsnSummaryInRange(SqliteSession& session, const ReportRange& range);
  static HsnSums hsnSumsInRange(SqliteSession& session, const ReportRange& range);
  // Modified bills, voided ones included.
  static std::int64_t modifiedBillCount(SqliteSession& session, const ReportRange& range);

  static ProfitSummary profitInRange(SqliteSession& session, const ReportRange& range);
  // Active items only; no date range.
  static InventoryTotals inventoryTotals(SqliteSession& session);
  // The 120 active, stock-tracked items with the least stock, most negative first.
  static std::vector<Item> itemsLowestStock(SqliteSession& session);
};

}  // namespace morvado
