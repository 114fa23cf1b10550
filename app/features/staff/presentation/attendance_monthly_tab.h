// The attendance screen's "Monthly" tab: one month (this month at first, never
// a month to come) with each member's days present, half days, leave and
// absent, their hours and estimated pay, the total, the register's CSV export
// and, on a tap, the member's month day by day.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/staff/presentation/attendance_parts.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QToolButton;

namespace morvado {

class AttendanceMonthlyTab : public AttendancePeriodTab {
  Q_OBJECT

 public:
  AttendanceMonthlyTab(ProviderContainer& container, std::function<void()> openStaff, QWidget* parent = nullptr);

  const QDateTime& month() const { return month_; }
  void setMonth(const QDateTime& month);
  QToolButton* exportButton() const { return export_; }

 private:
  void watchMonth();
  void rebuild();
  QDateTime thisMonth() const;
  static Task<void> exportRegister(QPointer<AttendanceMonthlyTab> self, ProviderContainer* container);

  ProviderContainer& container_;
  std::function<void()> openStaff_;
  QDateTime month_;
  QToolButton* export_;
  Subscription staffWatch_;
  Subscription rowsWatch_;
  Subscription moneyWatch_;
};

}  // namespace morvado
