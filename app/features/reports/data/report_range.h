// ReportRange: the instants a report covers, [from, to), and the time zone whose
// calendar days it counts in. Days are laid out by the calendar, never by adding
// 86,400 seconds, so a day of 23 or 25 hours (a clock change) is still one day.
//
//   ReportRange march = ReportRange::days(QDate(2025, 3, 1), QDate(2025, 3, 31));   // the register's zone
//   ReportRange period = ReportRange::month(2025, 3, QTimeZone("Asia/Kolkata"));
//   LocalDays days(march);   // which local day a stored Unix second falls on
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <vector>

namespace morvado {

class ReportRange {
 public:
  // Empty, at the epoch.
  ReportRange() : ReportRange(0, 0, QTimeZone::utc()) {}
  // Local midnight of `first` to local midnight after `last` (where a clock change skips midnight, the day's first
  // instant). `last` before `first` gives an empty range.
  static ReportRange days(QDate first, QDate last, QTimeZone zone = QTimeZone::systemTimeZone());
  static ReportRange month(int year, int month, QTimeZone zone = QTimeZone::systemTimeZone());
  // Any two instants; days are still those of `zone`.
  static ReportRange between(const QDateTime& from, const QDateTime& to, QTimeZone zone = QTimeZone::systemTimeZone());

  // Whole Unix seconds, as the bills store their times: from <= t < to.
  std::int64_t fromSeconds() const { return from_; }
  std::int64_t toSeconds() const { return to_; }
  QDateTime from() const { return QDateTime::fromSecsSinceEpoch(from_, zone_); }
  QDateTime to() const { return QDateTime::fromSecsSinceEpoch(to_, zone_); }
  const QTimeZone& zone() const { return zone_; }

  // The local date of the first instant and of the last one (the day before `to` for a range of whole days).
  QDate firstDay() const;
  QDate lastDay() const;
  // The first and the last day as yyyyMMdd joined by "_", as export file names carry them: 20250301_20250331.
  QString dateStamp() const;

 private:
  ReportRange(std::int64_t from, std::int64_t to, QTimeZone zone) : from_(from), to_(to), zone_(std::move(zone)) {}

  std::int64_t from_;
  std::int64_t to_;
  QTimeZone zone_;
};

// The local days a range touches, each from its first instant inside the range; finds the day of a stored time
// by bisection, so a report can sort a million bills into days without asking the time zone for each.
class LocalDays {
 public:
  explicit LocalDays(const ReportRange& range);

  std::size_t size() const { return dates_.size(); }
  QDate date(std::size_t index) const { return dates_[index]; }
  // The index of the day `seconds` falls on; the caller keeps `seconds` inside the range.
  std::size_t indexOf(std::int64_t seconds) const;
  // Whether every day after the first starts on a multiple of `seconds` (of Unix time).
  bool startOnMultiplesOf(std::int64_t seconds) const;

 private:
  std::vector<std::int64_t> starts_;
  std::vector<QDate> dates_;
};

}  // namespace morvado
