/*
 * Fills the report from BillReads queries over one range, run inside a single readInSnapshot
 * callback whose return value the task hands on.
 */
#include "features/reports/data/z_report_data.h"

#include "core/database/read_snapshot.h"
#include "features/reports/data/bill_reads.h"

namespace morvado {

Task<ZReportData> ZReportData::load(DatabaseExecutor executor, ReportRange range) {
  // The parameter does not outlast this call, so the callback owns the range.
  return readInSnapshot<ZReportData>(std::move(executor), [range = std::move(range)](SqliteSession& session) {
    ZReportData z{.range = range};
    z.tenders = BillReads::tenderBreakdown(session, range);
    const RevenueAndCount sales = BillReads::revenueAndCount(session, range);
    z.billCount = sales.billCount;
    z.totalRevenue = sales.totalRevenue;
    z.modifiedBillCount = BillReads::modifiedBillCount(session, range);
    return z;
  });
}

}  // namespace morvado
