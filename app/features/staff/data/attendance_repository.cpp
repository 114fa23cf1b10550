/*
 * Stores and reads attendance days and works out a member's month from them. The public methods
 * pass the database on to coroutines in the unnamed namespace; those that look for a row and then
 * write do the writing through a function that takes a Transaction. Days are found by exact local
 * midnight, so dates go through dayStart before they are stored or compared. The free functions at
 * the end touch no database: they compute periods, worked time and estimated pay from rows already
 * loaded.
 */
#include "features/staff/data/attendance_repository.h"

#include "features/staff/data/staff_user_role.h"

#include <algorithm>

namespace morvado {

namespace {

struct AttendanceStatusTexts {
  AttendanceStatus status;
  const char* storage;
  const char* label;
  const char* code;
};

// Each status needs one entry here, as all conversions to and from text use this table. A new
// status also needs a case in the switch of summarizeMonth.
constexpr AttendanceStatusTexts kAttendanceStatusTexts[] = {
    {AttendanceStatus::present, "present", "Present", "P"},
    {AttendanceStatus::halfDay, "half_day", "Half day", "H"},
    {AttendanceStatus::leave, "leave", "Leave", "L"},
    {AttendanceStatus::absent, "absent", "Absent", "A"},
};

const AttendanceStatusTexts& textsOf(AttendanceStatus status) {
  for (const AttendanceStatusTexts& texts : kAttendanceStatusTexts) {
    if (texts.status == status) return texts;
  }
  return kAttendanceStatusTexts[0];
}

// "  late  " is kept as "late", and a note of spaces only becomes none.
std::optional<QString> trimmedNote(const std::optional<QString>& note) {
  if (!note || note->trimmed().isEmpty()) return std::nullopt;
  return note->trimmed();
}

// Takes any executor, so the same lookup works inside a transaction and directly on the database.
// It compares for equality with midnight: a row stored with another time of day would not be
// found.
Task<std::optional<StaffAttendanceData>> dayRowIn(DatabaseExecutor db, std::int64_t staffId, QDateTime day) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  co_return co_await db.select(attendance)
      .where(attendance.staffId.equals(staffId) && attendance.date.equals(dayStart(day)))
      .getSingleOrNull();
}

// Decides between in and out from today's row first, and looks at yesterday's only when today has
// none. `now` is one fixed moment, used both to choose the day and as the recorded time.
Task<ClockEvent> toggleIn(Transaction tx, std::int64_t staffId, QDateTime now) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  const std::optional<StaffAttendanceData> today = co_await dayRowIn(tx, staffId, now);
  if (!today) {
    const std::optional<StaffAttendanceData> yesterday = co_await dayRowIn(tx, staffId, now.addDays(-1));
    // Closes a shift that ran past midnight. In at 20:00 and toggled at 02:00 is 6 hours, so
    // yesterday's row gets the clock-out; toggled at 13:00 it is 17 hours, over the 16-hour limit,
    // so yesterday stays open and a new day starts.
    if (yesterday && yesterday->clockIn && !yesterday->clockOut &&
        yesterday->clockIn->secsTo(now) <= kOvernightClockLimit.count()) {
      co_await tx.update(attendance, StaffAttendanceCompanion{.clockOut = std::optional<QDateTime>(now)},
                         attendance.id.equals(yesterday->id));
      co_return ClockEvent{.isIn = false, .at = now};
    }
    co_await tx.insert(attendance,
                       StaffAttendanceCompanion::insert(staffId, dayStart(now), {.clockIn = std::optional(now)}));
    co_return ClockEvent{.isIn = true, .at = now};
  }
  // Two cases count as clocking in: a row marked by hand without a clock-in, and a stretch already
  // ended today.
  if (!today->clockIn || today->clockOut) {
    const AttendanceStatus status = attendanceStatusFromStorage(today->status);
    // Someone who clocks in is not away, so leave and absent turn into present, while a half day
    // stays a half day.
    const bool away = status == AttendanceStatus::leave || status == AttendanceStatus::absent;
    // The first clock-in is kept and the clock-out cleared, so breaks count as worked time. In at
    // 09:00, out at 13:00, in at 14:00 and out at 18:00 leaves one row from 09:00 to 18:00, which
    // is 9 hours.
    co_await tx.update(attendance,
                       StaffAttendanceCompanion{.status = storageOf(away ? AttendanceStatus::present : status),
                                                .clockIn = std::optional(today->clockIn.value_or(now)),
                                                .clockOut = std::optional<QDateTime>()},
                       attendance.id.equals(today->id));
    co_return ClockEvent{.isIn = true, .at = now};
  }
  co_await tx.update(attendance, StaffAttendanceCompanion{.clockOut = std::optional(now)},
                     attendance.id.equals(today->id));
  co_return ClockEvent{.isIn = false, .at = now};
}

// Reads the day's rows once for all members, then inserts only for ids that have none. Existing
// rows, whatever their status, are left as they are.
Task<int> markIn(Transaction tx, std::vector<std::int64_t> staffIds, QDateTime day) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  const QDateTime start = dayStart(day);
  const std::vector<StaffAttendanceData> marked =
      co_await tx.select(attendance)
          .where(attendance.date.isBiggerOrEqual(start) && attendance.date.isSmallerThan(start.addDays(1)))
          .get();
  int inserted = 0;
  for (std::int64_t id : staffIds) {
    const bool hasRow = std::any_of(marked.begin(), marked.end(),
                                    [id](const StaffAttendanceData& row) { return row.staffId == id; });
    if (hasRow) continue;
    co_await tx.insert(attendance, StaffAttendanceCompanion::insert(id, start));
    ++inserted;
  }
  co_return inserted;
}

struct AttendanceDay {
  std::int64_t staffId;
  QDateTime day;
  AttendanceStatus status;
  std::optional<QDateTime> clockIn;
  std::optional<QDateTime> clockOut;
  std::optional<QString> note;
};

// Updates the day's row if there is one, else inserts it. All the fields are given in both cases,
// so an empty clock time or note replaces the one stored before.
Task<void> saveIn(Transaction tx, AttendanceDay day) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  const std::optional<StaffAttendanceData> existing = co_await dayRowIn(tx, day.staffId, day.day);
  StaffAttendanceCompanion values{.staffId = day.staffId,
                                  .date = dayStart(day.day),
                                  .status = storageOf(day.status),
                                  .clockIn = day.clockIn,
                                  .clockOut = day.clockOut,
                                  .note = trimmedNote(day.note)};
  if (existing) {
    co_await tx.update(attendance, values, attendance.id.equals(existing->id));
  } else {
    co_await tx.insert(attendance, values);
  }
}

// The lookup and the write of saveIn share this transaction, so no other write can add the same
// day's row in between.
Task<void> saveDay(std::shared_ptr<AppDatabase> database, AttendanceDay day) {
  co_await database->transaction([day](Transaction tx) { return saveIn(std::move(tx), day); });
}

// Takes the database pointer by value, so it stays alive while the coroutine is suspended even if
// the repository is gone by then.
Task<ClockEvent> toggleOn(std::shared_ptr<AppDatabase> database, std::int64_t staffId, QDateTime now) {
  co_return co_await database->transaction(
      [staffId, now](Transaction tx) { return toggleIn(std::move(tx), staffId, now); });
}

Task<int> markOn(std::shared_ptr<AppDatabase> database, std::vector<std::int64_t> staffIds, QDateTime day) {
  // The lambda is no coroutine itself: markIn takes its arguments by value, so its frame has its
  // own copy of the ids and does not depend on the lambda's captures.
  co_return co_await database->transaction(
      [staffIds = std::move(staffIds), day](Transaction tx) { return markIn(std::move(tx), staffIds, day); });
}

Task<void> statusOn(std::shared_ptr<AppDatabase> database, std::int64_t staffId, QDateTime day,
                    AttendanceStatus status) {
  const std::optional<StaffAttendanceData> row = co_await dayRowIn(*database, staffId, day);
  co_await saveDay(database, {.staffId = staffId,
                              .day = day,
                              .status = status,
                              .clockIn = row ? row->clockIn : std::nullopt,
                              .clockOut = row ? row->clockOut : std::nullopt,
                              .note = row ? row->note : std::nullopt});
}

Task<std::optional<StaffAttendanceData>> forDayOn(std::shared_ptr<AppDatabase> database, std::int64_t staffId,
                                                  QDateTime day) {
  co_return co_await dayRowIn(*database, staffId, day);
}

// One delete that looks nothing up first, so it opens no transaction of its own.
Task<int> clearOn(std::shared_ptr<AppDatabase> database, std::int64_t staffId, QDateTime day) {
  const StaffAttendanceTable& attendance = tables::staffAttendance();
  co_return co_await database->deleteWhere(
      attendance, attendance.staffId.equals(staffId) && attendance.date.equals(dayStart(day)));
}

}  // namespace

QString storageOf(AttendanceStatus status) { return QString::fromLatin1(textsOf(status).storage); }
QString labelOf(AttendanceStatus status) { return QString::fromLatin1(textsOf(status).label); }
QString codeOf(AttendanceStatus status) { return QString::fromLatin1(textsOf(status).code); }

// Because of the fallback, a text such as "Leave" with a capital counts as a present day in the
// month's totals and pay.
AttendanceStatus attendanceStatusFromStorage(const QString& stored) {
  for (const AttendanceStatusTexts& texts : kAttendanceStatusTexts) {
    if (stored == QLatin1String(texts.storage)) return texts.status;
  }
  return AttendanceStatus::present;
}

Task<ClockEvent> AttendanceRepository::toggleClock(std::int64_t staffId) const {
  // The time is taken here, before the transaction starts, so waiting for the database does not
  // shift the recorded time or the day.
  return toggleOn(database_, staffId, clock_->now());
}

Task<std::optional<StaffAttendanceData>> AttendanceRepository::forDay(std::int64_t staffId, QDateTime day) const {
  return forDayOn(database_, staffId, std::move(day));
}

Task<std::vector<StaffAttendanceData>> AttendanceRepository::range(QDateTime from, QDateTime to) const {
  const StaffAttendanceTable& attendance = database_->staffAttendance();
  // The id settles the order of rows with the same date, so the result does not change between
  // runs.
  return database_->select(attendance)
      .where(attendance.date.isBiggerOrEqual(from) && attendance.date.isSmallerThan(to))
      .orderBy({attendance.date.asc(), attendance.id.asc()})
      .get();
}

Stream<std::vector<StaffAttendanceData>> AttendanceRepository::watchRange(QDateTime from, QDateTime to) const {
  const StaffAttendanceTable& attendance = database_->staffAttendance();
  // Keep the filter and the order the same as in range, so that a watched list and a single read
  // of one period agree.
  return database_->select(attendance)
      .where(attendance.date.isBiggerOrEqual(from) && attendance.date.isSmallerThan(to))
      .orderBy({attendance.date.asc(), attendance.id.asc()})
      .watch();
}

Task<int> AttendanceRepository::markUnmarkedPresent(std::vector<std::int64_t> staffIds, QDateTime day) const {
  return markOn(database_, std::move(staffIds), std::move(day));
}

Task<void> AttendanceRepository::setStatus(std::int64_t staffId, QDateTime day, AttendanceStatus status) const {
  return statusOn(database_, staffId, std::move(day), status);
}

Task<void> AttendanceRepository::save(std::int64_t staffId, QDateTime day, AttendanceStatus status,
                                      std::optional<QDateTime> clockIn, std::optional<QDateTime> clockOut,
                                      std::optional<QString> note) const {
  return saveDay(database_, {.staffId = staffId,
                             .day = std::move(day),
                             .status = status,
                             .clockIn = std::move(clockIn),
                             .clockOut = std::move(clockOut),
                             .note = std::move(note)});
}

Task<int> AttendanceRepository::clear(std::int64_t staffId, QDateTime day) const {
  return clearOn(database_, staffId, std::move(day));
}

// Drops the time and builds a local date-time, so two moments of one day give equal values.
// Lookups by day and period keys depend on that.
QDateTime dayStart(const QDateTime& date) { return QDateTime(date.date(), QTime(0, 0)); }

QDateTime monthStart(const QDateTime& date) {
  return QDateTime(QDate(date.date().year(), date.date().month(), 1), QTime(0, 0));
}

int daysInMonth(const QDateTime& date) { return date.date().daysInMonth(); }

// Any moment of a day gives the same pair, and so the same key for attendanceRangeProvider. A
// period built from the current time would be a new key on each call.
AttendancePeriod dayPeriod(const QDateTime& date) {
  const QDateTime start = dayStart(date);
  return {start, start.addDays(1)};
}

AttendancePeriod monthPeriod(const QDateTime& date) {
  const QDateTime start = monthStart(date);
  // Adds a calendar month rather than a number of days, so the end is right for months of any
  // length, and December ends on 1 January.
  return {start, QDateTime(start.date().addMonths(1), QTime(0, 0))};
}

std::chrono::seconds workedTime(const StaffAttendanceData& row) {
  // Without a clock-out, as in a stretch still running, the time is zero; so is one whose
  // clock-out is at or before its clock-in. Totals therefore never go down.
  if (!row.clockIn || !row.clockOut || *row.clockOut <= *row.clockIn) return std::chrono::seconds(0);
  return std::chrono::seconds(row.clockIn->secsTo(*row.clockOut));
}

// Filters the rows by member and month itself, so the caller may pass the rows of all members. It
// counts days by status first and then derives the pay from the counts, in one of two ways by
// salary type.
StaffMonthSummary summarizeMonth(const StaffUser& staff, const QDateTime& month,
                                 const std::vector<StaffAttendanceData>& rows) {
  const QDateTime start = monthStart(month);
  const QDateTime end = QDateTime(start.date().addMonths(1), QTime(0, 0));
  StaffMonthSummary summary{.staff = staff, .month = start};
  for (const StaffAttendanceData& row : rows) {
    if (row.staffId != staff.id || row.date < start || row.date >= end) continue;
    switch (attendanceStatusFromStorage(row.status)) {
      case AttendanceStatus::present: ++summary.presentDays; break;
      case AttendanceStatus::halfDay: ++summary.halfDays; break;
      case AttendanceStatus::leave: ++summary.leaveDays; break;
      case AttendanceStatus::absent: ++summary.absentDays; break;
    }
    // Clocked time is added whatever the status, and it is for information: the pay below depends
    // on days, not hours.
    summary.worked += workedTime(row);
  }
  const Money rate = Money::clampedFromRupees(staff.salaryAmount);
  // Half days in halves, so the sums stay whole until the one rounding at the end.
  if (salaryOf(staff) == SalaryType::daily) {
    // 20 present and 3 half days are 43 halves; at a rate of 500 a day that pays 500 × 43 / 2 =
    // 10,750. Leave and unmarked days earn nothing here.
    const std::int64_t halves = 2 * summary.presentDays + summary.halfDays;
    summary.pay = rate.timesRatio(halves, 2);
    return summary;
  }
  const int days = daysInMonth(start);
  // Without a joining date, or with one before this month, the whole month is payable.
  int payable = days;
  if (staff.joiningDate) {
    const QDateTime joined = dayStart(*staff.joiningDate);
    if (joined >= end) {
      payable = 0;
    } else if (joined >= start) {
      // The joining day itself is paid, hence the plus one: joined on the 11th of a 30-day month
      // leaves 30 - 11 + 1 = 20 days.
      payable = days - joined.date().day() + 1;
    }
  }
  // With 20 payable days, 2 absent and 1 half day, this gives 40 - 4 - 1 = 35 halves. The lower
  // bound keeps the pay from going negative when absences outnumber the payable days, as with
  // absent rows from before the joining date.
  const int paidHalves = std::clamp(2 * payable - 2 * summary.absentDays - summary.halfDays, 0, 2 * payable);
  // Divides by the full month, not by the payable days: 35 halves of a 30-day month at 30,000 pay
  // 30,000 × 35 / 60 = 17,500.
  summary.pay = rate.timesRatio(paidHalves, 2 * days);
  return summary;
}

const Provider<std::shared_ptr<AttendanceRepository>> attendanceRepositoryProvider{
    "attendanceRepositoryProvider", [](Ref& ref) {
      return std::make_shared<AttendanceRepository>(ref.watch(appDatabaseProvider), ref.read(clockProvider));
    }};

const ProviderFamily<AttendancePeriod, StreamProvider<std::vector<StaffAttendanceData>>>
    attendanceRangeProvider{"attendanceRangeProvider",
                            [](Ref& ref, const AttendancePeriod& period) {
                              return ref.watch(attendanceRepositoryProvider)->watchRange(period.first, period.second);
                            },
                            Disposal::AutoDispose};

}  // namespace morvado
