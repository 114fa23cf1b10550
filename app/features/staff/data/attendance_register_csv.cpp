/*
 * Builds the register in two passes: the month's rows are first indexed by member and day, then
 * each member gets one record with the day codes followed by the totals of summarizeMonth. The
 * header and the records must list their columns in the same order.
 */
#include "features/staff/data/attendance_register_csv.h"

#include "domain/report_csv.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_user_role.h"

#include <map>
#include <utility>

namespace morvado {

QString attendanceRegisterCsv(const QDateTime& month, const std::vector<StaffUser>& staff,
                              const std::vector<StaffAttendanceData>& rows) {
  const QDateTime start = monthStart(month);
  const int days = daysInMonth(start);
  const QDateTime end(start.date().addMonths(1), QTime(0, 0));
  std::map<std::pair<std::int64_t, int>, AttendanceStatus> statusByDay;
  for (const StaffAttendanceData& row : rows) {
    // The key below holds only the day of the month, so without this check a row of 5 June would
    // fill the 5 May column.
    if (row.date < start || row.date >= end) continue;
    statusByDay[{row.staffId, row.date.date().day()}] = attendanceStatusFromStorage(row.status);
  }
  QStringList header{QStringLiteral("Name"), QStringLiteral("Designation")};
  // From 28 to 31 day columns; the loop over each member uses the same count, which keeps the
  // totals under their headings.
  for (int day = 1; day <= days; ++day) header << QString::number(day);
  header << QStringLiteral("Present") << QStringLiteral("Half days") << QStringLiteral("Leave")
         << QStringLiteral("Absent") << QStringLiteral("Hours") << QStringLiteral("Pay type") << QStringLiteral("Rate")
         << QStringLiteral("Est. pay");
  ReportCsv csv(header);
  for (const StaffUser& member : staff) {
    const StaffMonthSummary summary = summarizeMonth(member, start, rows);
    std::vector<ReportCsv::Field> fields{ReportCsv::text(member.name), ReportCsv::text(member.designation)};
    for (int day = 1; day <= days; ++day) {
      const auto found = statusByDay.find({member.id, day});
      // A day without a row stays empty rather than "A", since an unmarked day is not an absence.
      fields.push_back(found == statusByDay.end() ? ReportCsv::Field{} : ReportCsv::word(codeOf(found->second)));
    }
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(summary.worked).count();
    fields.push_back(ReportCsv::integer(summary.presentDays));
    fields.push_back(ReportCsv::integer(summary.halfDays));
    fields.push_back(ReportCsv::integer(summary.leaveDays));
    fields.push_back(ReportCsv::integer(summary.absentDays));
    // Seconds are cut off first: 7 h 45 min 50 s becomes 465 minutes and is written as 7.75 hours.
    fields.push_back(ReportCsv::twoDecimals(static_cast<double>(minutes) / 60.0));
    fields.push_back(ReportCsv::word(labelOf(salaryOf(member))));
    fields.push_back(ReportCsv::money(Money::clampedFromRupees(member.salaryAmount)));
    fields.push_back(ReportCsv::money(summary.pay));
    csv.addRow(fields);
  }
  return csv.text();
}

}  // namespace morvado
