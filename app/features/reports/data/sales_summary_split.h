// A report range over the sales summary (core/database/sales_summary.h): the summary's buckets that lie wholly
// inside the range, and the two ends of the range that hold a bucket only in part, which are read from the bills.
// A statement sums the summary's rows of those buckets with the counted bills (or lines) of the two ends:
//
//   const SummarySplit split(range, kSalesQuarterSeconds);
//   "SELECT SUM(bills), SUM(revenue) FROM (SELECT bills, revenue FROM sales_quarter_hours WHERE " +
//       split.bucketTest("quarter") + " UNION ALL " + split.countedBills("1, " + paiseOf("b.total_amount")) + ")"
//   bound with split.arguments()
#pragma once

#include "core/database/sql_value.h"
#include "features/reports/data/report_range.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace morvado {

class SummarySplit {
 public:
  SummarySplit(const ReportRange& range, std::int64_t bucketSeconds);
  // The whole range from the bills, no bucket from the summary.
  static SummarySplit billsOnly(const ReportRange& range);

  // "column >= ? AND column < ?": the summary's buckets inside the range.
  static QString bucketTest(const QString& column);
  // The counted bills of both ends, live and archived (alias b).
  static QString countedBills(const QString& columns);
  // Their lines (alias l, the bill b); `columns` is given whether the branch reads the archive (0 or 1).
  static QString countedLines(const std::function<QString(int archived)>& columns);
  // The values of the placeholders of a statement that has bucketTest first, then the ends' bills or lines.
  std::vector<SqlValue> arguments() const;

 private:
  SummarySplit(std::int64_t firstBucket, std::int64_t endBucket, const ReportRange& range, std::int64_t bucketSeconds);

  std::int64_t firstBucket_;  // the buckets [firstBucket_, endBucket_)
  std::int64_t endBucket_;
  std::int64_t head_[2];  // the seconds [from, to) of the range before the first bucket
  std::int64_t tail_[2];  // and after the last one
};

}  // namespace morvado
