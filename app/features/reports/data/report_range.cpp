/*
 * Turns dates or instants into bounds in Unix seconds and lays out the local days between them.
 * Reversed ends collapse to an empty range, which lastDay and LocalDays test for before they look
 * at the last second or list any day.
 */
#include "features/reports/data/report_range.h"

#include <algorithm>
#include <utility>

namespace morvado {

ReportRange ReportRange::days(QDate first, QDate last, QTimeZone zone) {
  const std::int64_t from = first.startOfDay(zone).toSecsSinceEpoch();
  const std::int64_t to = last < first ? from : last.addDays(1).startOfDay(zone).toSecsSinceEpoch();
  return ReportRange(from, to, std::move(zone));
}

ReportRange ReportRange::month(int year, int month, QTimeZone zone) {
  const QDate first(year, month, 1);
  // Stepping back from the next month's first day finds the month's length: February 2024 ends on
  // the 29th.
  return days(first, first.addMonths(1).addDays(-1), std::move(zone));
}

ReportRange ReportRange::between(const QDateTime& from, const QDateTime& to, QTimeZone zone) {
  const std::int64_t start = from.toSecsSinceEpoch();
  return ReportRange(start, std::max<std::int64_t>(start, to.toSecsSinceEpoch()), std::move(zone));
}

QDate ReportRange::firstDay() const { return from().date(); }

QDate ReportRange::lastDay() const {
  if (to_ <= from_) return firstDay();
  return QDateTime::fromSecsSinceEpoch(to_ - 1, zone_).date();
}

QString ReportRange::dateStamp() const {
  const QString form = QStringLiteral("yyyyMMdd");
  return firstDay().toString(form) + u'_' + lastDay().toString(form);
}

LocalDays::LocalDays(const ReportRange& range) {
  if (range.toSeconds() <= range.fromSeconds()) return;
  QDate day = range.firstDay();
  // The first entry is the range's own start, which may be in the middle of a day; the later ones
  // are true starts of days.
  starts_.push_back(range.fromSeconds());
  dates_.push_back(day);
  for (;;) {
    day = day.addDays(1);
    const std::int64_t start = day.startOfDay(range.zone()).toSecsSinceEpoch();
    // The end is excluded, so a day that starts exactly there is not listed.
    if (start >= range.toSeconds()) break;
    starts_.push_back(start);
    dates_.push_back(day);
  }
}

std::size_t LocalDays::indexOf(std::int64_t seconds) const {
  // Finds the first day starting after `seconds` and steps back one, so a time equal to a start
  // belongs to that day. Times before the first start give 0.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), seconds);
  return after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin() - 1);
}

bool LocalDays::startOnMultiplesOf(std::int64_t seconds) const {
  // Skips the first entry, as it need not be a day's start; the min keeps the iterator valid when
  // the list is empty. At UTC+5:30 days start at 18:30 UTC, a multiple of 900 seconds.
  return std::all_of(starts_.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(starts_.size())),
                     starts_.end(), [seconds](std::int64_t start) { return start % seconds == 0; });
}

}  // namespace morvado
