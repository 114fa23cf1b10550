// Attendance on a real database file with a fake clock: the clock toggle through
// a day and overnight, marking, and the month's pay.
#include "features/staff/data/attendance_repository.h"
#include "staff/staff_fixture.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::StaffFixture;

// Drives attendance through the repository against a real database, then checks the monthly pay
// calculation on rows built in memory. In the fixture tests the fake clock is moved first and the
// repository is called second, because a toggle takes its time from that clock. Results are then
// read back either through the repository or straight from the table, so stored rows are checked
// as well as return values. The pay test needs neither database nor clock and hands its rows
// directly to summarizeMonth.
class AttendanceTest : public ::testing::Test {
 protected:
  // Adding the member uses fixture, so fixture has to stay declared above member: fields are
  // initialised in declaration order, not in the order written here.
  AttendanceTest() : member(fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"))) {}

  std::shared_ptr<AttendanceRepository> attendance() { return fixture.container.read(attendanceRepositoryProvider); }
  // Sets the clock before toggling, so the event is recorded at the given day and time. Whether it
  // is a clock-in or a clock-out depends on the rows left by earlier calls, which makes the order
  // of calls within a test matter.
  ClockEvent clockAt(QDate day, QTime time) {
    fixture.clock->setNow(QDateTime(day, time));
    return await(attendance()->toggleClock(member));
  }
  // Reads the whole table for every member, with no ordering asked for. The tests index the result
  // in the order the rows were inserted.
  std::vector<StaffAttendanceData> rows() {
    return await(fixture.db()->select(fixture.db()->staffAttendance()).get());
  }

  StaffFixture fixture;
  std::int64_t member;
  const QDate monday{2026, 12, 14};
};

QTime at(int hour, int minute = 0) { return QTime(hour, minute); }

// One row serves the whole day. Clocking back in at 19:00 clears the 18:00 clock-out but keeps the
// 09:00 clock-in, so the final stretch runs 09:00 to 21:00 and counts as 12 hours, with the hour
// away included.
TEST_F(AttendanceTest, TheClockTogglesInOutAndBackInKeepingTheFirstClockIn) {
  EXPECT_TRUE(clockAt(monday, at(9)).isIn);
  EXPECT_FALSE(clockAt(monday, at(18)).isIn);
  const ClockEvent back = clockAt(monday, at(19));
  EXPECT_TRUE(back.isIn);
  EXPECT_EQ(back.at, QDateTime(monday, at(19)));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].clockIn, QDateTime(monday, at(9)));
  EXPECT_EQ(rows()[0].clockOut, std::nullopt);
  EXPECT_FALSE(clockAt(monday, at(21)).isIn);
  const StaffAttendanceData day = rows()[0];
  EXPECT_EQ(day.date, QDateTime(monday, at(0)));
  EXPECT_EQ(day.status, QStringLiteral("present"));
  EXPECT_EQ(day.clockOut, QDateTime(monday, at(21)));
  EXPECT_EQ(workedTime(day), 12h);
}

// The limit is measured from the open clock-in, not by calendar day: 22:00 to 05:00 is 7 hours and
// closes, 22:00 to 14:00 is exactly 16 and closes, 22:00 to 14:01 is over and opens a new row.
TEST_F(AttendanceTest, AnOpenStretchFromYesterdayIsClosedWithinSixteenHoursOnly) {
  clockAt(monday, at(22));
  EXPECT_FALSE(clockAt(monday.addDays(1), at(5)).isIn) << "closes yesterday's stretch";
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].clockOut, QDateTime(monday.addDays(1), at(5)));

  clockAt(monday.addDays(2), at(22));
  EXPECT_FALSE(clockAt(monday.addDays(3), at(14)).isIn) << "exactly 16 hours still counts";
  clockAt(monday.addDays(4), at(22));
  EXPECT_TRUE(clockAt(monday.addDays(5), at(14, 1)).isIn) << "16 hours and a minute starts a new day";
  const std::vector<StaffAttendanceData> all = rows();
  // Two closed overnight stretches give one row apiece, and the overlong one gives two: index 2 is
  // the clock-in left open, index 3 the new day.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].clockOut, std::nullopt) << "the old stretch stays open";
  EXPECT_EQ(all[3].date, QDateTime(monday.addDays(5), at(0)));
}

TEST_F(AttendanceTest, ClockingInOnAMarkedDayMakesLeaveAndAbsencePresentButKeepsAHalfDay) {
  struct StatusCase {
    AttendanceStatus marked;
    const char* after;
  };
  const StatusCase cases[] = {{AttendanceStatus::absent, "present"},
                              {AttendanceStatus::leave, "present"},
                              {AttendanceStatus::halfDay, "half_day"}};
  QDate day = monday;
  for (const StatusCase& c : cases) {
    // Marked at 15:00, clocked at 10:00 and looked up at 23:00, yet the same row is found, because
    // only the date part of the argument picks the day.
    await(attendance()->setStatus(member, QDateTime(day, at(15)), c.marked));
    EXPECT_TRUE(clockAt(day, at(10)).isIn);
    const std::optional<StaffAttendanceData> row = await(attendance()->forDay(member, QDateTime(day, at(23))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, QString::fromLatin1(c.after));
    // A new day gives the next case an unmarked date. The stretch left open at 10:00 is 24 hours
    // old by the next clock-in, past the 16-hour limit, so that toggle clocks in rather than
    // closing it.
    day = day.addDays(1);
  }
}

TEST_F(AttendanceTest, MarkingAndSavingADay) {
  const std::int64_t ravi = fixture.add(QStringLiteral("Ravi"), QString());
  clockAt(monday, at(9));
  // Asha already has a row from clocking in, so only Ravi is marked and the count is 1. Repeating
  // the call finds nobody unmarked and returns 0.
  EXPECT_EQ(await(attendance()->markUnmarkedPresent({member, ravi}, QDateTime(monday, at(12)))), 1);
  EXPECT_EQ(await(attendance()->markUnmarkedPresent({member, ravi}, QDateTime(monday, at(12)))), 0);

  await(attendance()->save(ravi, QDateTime(monday, at(8)), AttendanceStatus::halfDay, QDateTime(monday, at(9)),
                           QDateTime(monday, at(13)), QStringLiteral("   ")));
  std::optional<StaffAttendanceData> day = await(attendance()->forDay(ravi, QDateTime(monday, at(0))));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->note, std::nullopt) << "a blank note is stored as none";
  // Saving the same day again updates Ravi's row instead of adding a second, which the range count
  // of 2 below confirms. The note is trimmed before it is stored.
  await(attendance()->save(ravi, QDateTime(monday, at(8)), AttendanceStatus::halfDay, QDateTime(monday, at(9)),
                           QDateTime(monday, at(13)), QStringLiteral(" dentist ")));
  await(attendance()->setStatus(ravi, QDateTime(monday, at(8)), AttendanceStatus::leave));
  day = await(attendance()->forDay(ravi, QDateTime(monday, at(0))));
  EXPECT_EQ(day->status, QStringLiteral("leave"));
  EXPECT_EQ(day->note, std::optional<QString>(QStringLiteral("dentist"))) << "the status alone changes";
  EXPECT_EQ(day->clockIn, QDateTime(monday, at(9)));
  EXPECT_EQ(await(attendance()->range(QDateTime(monday, at(0)), QDateTime(monday.addDays(1), at(0)))).size(), 2u);

  // Ravi's row goes first, so the only row left for the member removal to take with it is Asha's.
  EXPECT_EQ(await(attendance()->clear(ravi, QDateTime(monday, at(17)))), 1);
  await(fixture.staff()->remove(member));
  EXPECT_TRUE(rows().empty()) << "deleting a member deletes their attendance";
}

// One month of pay. The rate is in whole currency units, per month or per day depending on type,
// while payPaise is in hundredths. The three counts say how many rows of each status to create;
// other days stay unmarked.
struct PayCase {
  const char* what;
  SalaryType type;
  double rate;
  QDate month;
  std::optional<QDate> joined;
  int present;
  int halfDays;
  int absent;
  std::int64_t payPaise;
};

// Monthly pay is rate × (payable days − absences − half of the half days) ÷ days in the month, so
// unmarked days are paid. In the first case 30000 × 28.5 ÷ 31 gives 27580.65. Joining on 10
// November leaves 21 payable days, less 1 absence: 20 of 30. Joining on 29 April leaves 2 days
// against 5 absences, and the result stops at zero. Daily pay counts worked days instead: 500 ×
// (20 + 2 ÷ 2) = 10500.
TEST(MonthlyPay, FollowsTheJoiningDateAbsencesAndHalfDays) {
  const PayCase cases[] = {
      {"31-day month, 2 absent, 1 half day", SalaryType::monthly, 30000, {2026, 1, 1}, QDate(2025, 6, 1), 0, 1, 2,
       2758065},
      {"joined on the 10th, 1 absent", SalaryType::monthly, 30000, {2026, 11, 1}, QDate(2026, 11, 10), 0, 0, 1, 2000000},
      {"February, 3 half days", SalaryType::monthly, 15000, {2026, 2, 1}, std::nullopt, 0, 3, 0, 1419643},
      {"daily wage, 20 present and 2 half days", SalaryType::daily, 500, {2026, 3, 1}, std::nullopt, 20, 2, 0, 1050000},
      {"joined next month", SalaryType::monthly, 30000, {2026, 4, 1}, QDate(2026, 5, 1), 10, 0, 0, 0},
      {"more absences than payable days", SalaryType::monthly, 30000, {2026, 4, 1}, QDate(2026, 4, 29), 0, 0, 5, 0},
      {"daily wage ignores the joining date", SalaryType::daily, 500, {2026, 4, 1}, QDate(2026, 5, 1), 2, 0, 0, 100000},
  };
  for (const PayCase& c : cases) {
    SCOPED_TRACE(c.what);
    const StaffUser member{.id = 3,
                           .name = QStringLiteral("Asha"),
                           .joiningDate = c.joined ? std::optional(QDateTime(*c.joined, QTime(0, 0))) : std::nullopt,
                           .salaryType = storageOf(c.type),
                           .salaryAmount = c.rate};
    std::vector<StaffAttendanceData> rows;
    int day = 1;
    // The day counter is shared by the three calls, so statuses fall on consecutive dates from the
    // 1st without overlapping. Braced initialisers run left to right, so id takes the day number
    // before the date expression advances it.
    const auto addRows = [&](int count, AttendanceStatus status) {
      for (int n = 0; n < count; ++n) {
        rows.push_back({.id = day, .staffId = 3, .date = QDateTime(c.month.addDays(day++ - 1), QTime(0, 0)),
                        .status = storageOf(status)});
      }
    };
    addRows(c.present, AttendanceStatus::present);
    addRows(c.halfDays, AttendanceStatus::halfDay);
    addRows(c.absent, AttendanceStatus::absent);
    // An absence for staff 4 on the 1st. If rows were not filtered by member, absentDays would
    // come out one too high.
    rows.push_back({.id = 99, .staffId = 4, .date = QDateTime(c.month, QTime(0, 0)), .status = "absent"});
    // Passing the 6th at 15:00 shows that a moment inside the month is enough; the summary's month
    // comes back as midnight on the 1st.
    const StaffMonthSummary summary = summarizeMonth(member, QDateTime(c.month.addDays(5), QTime(15, 0)), rows);
    EXPECT_EQ(summary.pay.paise(), c.payPaise);
    EXPECT_EQ(summary.absentDays, c.absent) << "another member's rows do not count";
    EXPECT_EQ(summary.month, QDateTime(c.month, QTime(0, 0)));
  }
  // 2028 is a leap year and 2026 is not.
  EXPECT_EQ(daysInMonth(QDateTime(QDate(2028, 2, 10), QTime(0, 0))), 29);
  EXPECT_EQ(daysInMonth(QDateTime(QDate(2026, 2, 10), QTime(0, 0))), 28);
}

}  // namespace
}  // namespace morvado
