// The month's attendance register as a CSV file: one record per member with a
// column per day ("P", "H", "L", "A", or empty without a row), the month's
// counts, the clocked hours and the estimated pay. Names and job titles are the
// shop's own texts, so they are guarded against being run as formulas.
//
//   QString csv = attendanceRegisterCsv(month, shownMembers, monthRows);
#pragma once

#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace morvado {

// `staff` in the order the file lists them; `rows` those of the month (a later
// row of the same member and day wins).
QString attendanceRegisterCsv(const QDateTime& month, const std::vector<StaffUser>& staff,
                              const std::vector<StaffAttendanceData>& rows);

}  // namespace morvado
