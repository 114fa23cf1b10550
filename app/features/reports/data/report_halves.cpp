/*
 * Cuts a range at its middle second into two that meet without gap or overlap.
 */
#include "features/reports/data/report_halves.h"

namespace morvado {

std::pair<ReportRange, ReportRange> halvesOf(const ReportRange& range) {
  // An odd length makes the later half longer: [10, 15) splits at 12.
  const std::int64_t middle = range.fromSeconds() + (range.toSeconds() - range.fromSeconds()) / 2;
  const QDateTime at = QDateTime::fromSecsSinceEpoch(middle, range.zone());
  return {ReportRange::between(range.from(), at, range.zone()), ReportRange::between(at, range.to(), range.zone())};
}

}  // namespace morvado
