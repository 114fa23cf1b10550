// The register's Z-report of a range: the counted bills, their gross sales, the bills whose customer details were
// edited after saving, and the split by payment mode. Voided bills are in no figure but the modified count (a bill
// edited and then voided was still edited). All of it is read in one snapshot, so the figures agree.
//
//   ZReportData z = co_await ZReportData::load(database->reports(), ReportRange::days(first, last));
#pragma once

#include "core/database/database_executor.h"
#include "domain/money.h"
#include "features/reports/data/report_range.h"
#include "features/reports/data/sales_report_rows.h"

#include <cstdint>
#include <vector>

namespace morvado {

struct ZReportData {
  ReportRange range;
  std::vector<TenderTotal> tenders;  // total descending
  std::int64_t billCount = 0;
  Money totalRevenue;
  std::int64_t modifiedBillCount = 0;

  // Fails when the database does.
  static Task<ZReportData> load(DatabaseExecutor executor, ReportRange range);
};

}  // namespace morvado
