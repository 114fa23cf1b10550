// The attendance screen's "Daily" tab: one day (today at first, never a day to
// come) with a card per member shown: the day's status chips, the clock times,
// clocking without a PIN (today only), editing and clearing the day; above them
// the day's counts and "Mark rest present".
#pragma once

#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/staff/presentation/attendance_parts.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace morvado {

class AttendanceDailyTab : public AttendancePeriodTab {
  Q_OBJECT

 public:
  AttendanceDailyTab(ProviderContainer& container, std::function<void()> openStaff, QWidget* parent = nullptr);

  const QDateTime& day() const { return day_; }
  void setDay(const QDateTime& day);

 private:
  void watchDay();
  void rebuild();
  QWidget* staffCard(const StaffUser& member, const std::optional<StaffAttendanceData>& row, bool isToday);
  QDateTime today() const;

  ProviderContainer& container_;
  std::function<void()> openStaff_;
  QDateTime day_;
  Subscription staffWatch_;
  Subscription rowsWatch_;
};

}  // namespace morvado
