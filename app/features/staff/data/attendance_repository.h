// Attendance: one row of `staff_attendance` per member and calendar day (stored
// as local midnight), with a status and optional clock times. The clock toggle
// and every write that looks for the day's row before it inserts run in one
// transaction, so two quick toggles never make two rows.
//
//   ClockEvent event = co_await container.read(attendanceRepositoryProvider)->toggleClock(member.id);
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"
#include "core/providers/stream_provider.h"
#include "core/utils/clock.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"
#include "domain/money.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

enum class AttendanceStatus { present, halfDay, leave, absent };

inline constexpr std::array<AttendanceStatus, 4> kAttendanceStatuses{
    AttendanceStatus::present, AttendanceStatus::halfDay, AttendanceStatus::leave, AttendanceStatus::absent};

QString storageOf(AttendanceStatus status);
QString labelOf(AttendanceStatus status);
QString codeOf(AttendanceStatus status);  // "P", "H", "L", "A"
// Case matters; any other text reads as present.
AttendanceStatus attendanceStatusFromStorage(const QString& stored);

struct ClockEvent {
  bool isIn = false;
  QDateTime at;
};

// A stretch clocked in yesterday is closed by a clock within this long of its start.
inline constexpr std::chrono::seconds kOvernightClockLimit{16 * 60 * 60};

class AttendanceRepository {
 public:
  AttendanceRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock)
      : database_(std::move(database)), clock_(std::move(clock)) {}

  Task<ClockEvent> toggleClock(std::int64_t staffId) const;
  Task<std::optional<StaffAttendanceData>> forDay(std::int64_t staffId, QDateTime day) const;
  // Every member's rows with from <= date < to, by date.
  Task<std::vector<StaffAttendanceData>> range(QDateTime from, QDateTime to) const;
  Stream<std::vector<StaffAttendanceData>> watchRange(QDateTime from, QDateTime to) const;
  // A present row for each listed member without a row that day; gives how many were added.
  Task<int> markUnmarkedPresent(std::vector<std::int64_t> staffIds, QDateTime day) const;
  // Keeps the day's clock times and note.
  Task<void> setStatus(std::int64_t staffId, QDateTime day, AttendanceStatus status) const;
  // Writes the whole day; a blank note is stored as none.
  Task<void> save(std::int64_t staffId, QDateTime day, AttendanceStatus status, std::optional<QDateTime> clockIn,
                  std::optional<QDateTime> clockOut, std::optional<QString> note) const;
  Task<int> clear(std::int64_t staffId, QDateTime day) const;

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<AttendanceRepository>> attendanceRepositoryProvider;

// The days from `first` up to, not including, `second`.
using AttendancePeriod = std::pair<QDateTime, QDateTime>;

// Every member's rows of a period, watched; screens that show the same period share one query.
extern const ProviderFamily<AttendancePeriod, StreamProvider<std::vector<StaffAttendanceData>>> attendanceRangeProvider;

// Local midnight of the date's day, and of the first of its month.
QDateTime dayStart(const QDateTime& date);
QDateTime monthStart(const QDateTime& date);
int daysInMonth(const QDateTime& date);
// The date's day, and its month, as periods for attendanceRangeProvider.
AttendancePeriod dayPeriod(const QDateTime& date);
AttendancePeriod monthPeriod(const QDateTime& date);
// Clock-out minus clock-in when both are set and in that order, else zero.
std::chrono::seconds workedTime(const StaffAttendanceData& row);

struct StaffMonthSummary {
  StaffUser staff;
  QDateTime month;
  int presentDays = 0;
  int halfDays = 0;
  int leaveDays = 0;
  int absentDays = 0;
  std::chrono::seconds worked{0};
  Money pay;
};

// The member's totals over their rows of the month and the estimated pay: a daily
// wage for present and half days; a monthly salary for the days since joining,
// less absent and half days, where leave and days to come are paid.
StaffMonthSummary summarizeMonth(const StaffUser& staff, const QDateTime& month,
                                 const std::vector<StaffAttendanceData>& rows);

}  // namespace morvado
