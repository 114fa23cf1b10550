// "Attendance": the manager's view of who came in, by day ("Daily") and by
// month with the estimated pay ("Monthly"), with "Clock in / out" for a staff
// PIN and a way to the staff list. Each tab keeps its own day or month.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTabWidget;
class QToolButton;

namespace morvado {

class AttendanceDailyTab;
class AttendanceMonthlyTab;

class AttendanceScreen : public QWidget {
  Q_OBJECT

 public:
  // `openStaff` opens the staff list on top.
  AttendanceScreen(ProviderContainer& container, std::function<void()> openStaff, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  AttendanceDailyTab* dailyTab() const { return daily_; }
  AttendanceMonthlyTab* monthlyTab() const { return monthly_; }
  QPushButton* clockButton() const { return clock_; }
  QToolButton* manageStaffButton() const { return manageStaff_; }

 private:
  ProviderContainer& container_;
  QTabWidget* tabs_;
  AttendanceDailyTab* daily_;
  AttendanceMonthlyTab* monthly_;
  QPushButton* clock_;
  QToolButton* manageStaff_;
};

}  // namespace morvado
