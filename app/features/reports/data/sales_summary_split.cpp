/*
 * Cuts a time range into whole summary buckets and the leftover seconds at either end, so that no
 * second is counted twice. The constructor fixes the bounds, the static methods write SQL with
 * placeholders, and arguments() lists the values in the order those placeholders appear.
 */
#include "features/reports/data/sales_summary_split.h"

#include "features/reports/data/report_values.h"

#include <algorithm>

namespace morvado {

namespace {

// Division in C++ rounds toward zero, so a negative quotient with a remainder needs one less: -1 /
// 900 gives -1 here, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

const QString kEnds = QStringLiteral("b.bill_date_time >= ? AND b.bill_date_time < ?");

}  // namespace

// The start rounds up and the end down. With 900-second buckets, 1000 to 5000 gives buckets 2 to
// 4, head [1000, 1800) and tail [4500, 5000).
SummarySplit::SummarySplit(const ReportRange& range, std::int64_t bucketSeconds)
    : SummarySplit(ceilDiv(range.fromSeconds(), bucketSeconds), floorDiv(range.toSeconds(), bucketSeconds), range,
                   bucketSeconds) {}

SummarySplit SummarySplit::billsOnly(const ReportRange& range) { return SummarySplit(0, 0, range, 1); }

SummarySplit::SummarySplit(std::int64_t firstBucket, std::int64_t endBucket, const ReportRange& range,
                           std::int64_t bucketSeconds)
    : firstBucket_(firstBucket), endBucket_(endBucket) {
  const std::int64_t from = range.fromSeconds();
  // A reversed range becomes an empty one at `from`.
  const std::int64_t to = std::max(from, range.toSeconds());
  // Without a whole bucket the head takes the entire range. For 1000 to 1700 the rounded bounds
  // cross (2 and 1), and the ends would overlap and reach outside the range.
  if (firstBucket_ >= endBucket_) {
    firstBucket_ = endBucket_ = 0;
    head_[0] = from;
    head_[1] = to;
    tail_[0] = tail_[1] = to;
    return;
  }
  head_[0] = from;
  head_[1] = firstBucket_ * bucketSeconds;
  tail_[0] = endBucket_ * bucketSeconds;
  tail_[1] = to;
}

QString SummarySplit::bucketTest(const QString& column) { return QStringLiteral("%1 >= ? AND %1 < ?").arg(column); }

QString SummarySplit::countedBills(const QString& columns) {
  QStringList branches;
  // Both passes write the same text; only the bound values tell head from tail. UNION ALL keeps
  // bills whose selected columns are equal.
  for (int end = 0; end < 2; ++end) {
    for (const char* table : {"bills", "archived_bills"}) {
      branches << QStringLiteral("SELECT %1 FROM %2 b WHERE %3 AND %4")
                      .arg(columns, QLatin1String(table), kEnds, countedBill(QStringLiteral("b")));
    }
  }
  return branches.join(QStringLiteral(" UNION ALL "));
}

QString SummarySplit::countedLines(const std::function<QString(int archived)>& columns) {
  QStringList branches;
  for (int end = 0; end < 2; ++end) {
    for (int archived = 0; archived < 2; ++archived) {
      // The bills of the end through their date index first, then each one's lines.
      branches << QStringLiteral("SELECT %1 FROM %2 b CROSS JOIN %3 l ON l.bill_id = b.id WHERE %4 AND %5")
                      .arg(columns(archived), archived ? QStringLiteral("archived_bills") : QStringLiteral("bills"),
                           archived ? QStringLiteral("archived_bill_items") : QStringLiteral("bill_items"), kEnds,
                           countedBill(QStringLiteral("b")));
    }
  }
  return branches.join(QStringLiteral(" UNION ALL "));
}

std::vector<SqlValue> SummarySplit::arguments() const {
  std::vector<SqlValue> values{toSqlValue(firstBucket_), toSqlValue(endBucket_)};
  // Must follow the branch order of countedBills and countedLines: head for live and archived,
  // then tail for both, ten values with the bucket pair.
  for (const std::int64_t* end : {head_, tail_}) {
    for (int table = 0; table < 2; ++table) {
      values.push_back(toSqlValue(end[0]));
      values.push_back(toSqlValue(end[1]));
    }
  }
  return values;
}

}  // namespace morvado
