// What the attendance tabs and the month dialog share: the period header with
// its previous / next buttons, the note shown before any staff exist, which
// members a period lists, the colour of each status and the texts of times.
#pragma once

#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/utils/task.h"
#include "features/staff/data/attendance_repository.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvado {

class ElidedLabel;

// "EEE, dd MMM yyyy", "hh:mm AP", "MMMM yyyy", in English whatever the computer's language.
QString attendanceDayText(const QDateTime& day);
QString attendanceTimeText(const QDateTime& time);
QString attendanceMonthText(const QDateTime& month);
// "7h 05m", "0h 45m".
QString workedHoursText(std::chrono::seconds worked);
// "P 20 · H 1 · L 2 · A 0".
QString monthCountsText(const StaffMonthSummary& summary);

// Present green, half day orange, leave blue, absent red; no row grey.
QColor attendanceStatusColor(std::optional<AttendanceStatus> status);

// The active members, and the inactive ones with a row among `rows`, in the list's order.
std::vector<StaffUser> visibleStaff(const std::vector<StaffUser>& staff, const std::vector<StaffAttendanceData>& rows);

// The first letter of the name in the status colour on a pale tint of it.
QWidget* attendanceAvatar(const QString& name, std::optional<AttendanceStatus> status, QWidget* parent);

// Previous, the period's label (which opens the picker), next, and an optional action at the end.
class AttendancePeriodHeader : public QWidget {
  Q_OBJECT

 public:
  explicit AttendancePeriodHeader(QWidget* parent = nullptr);

  void setLabel(const QString& label);
  QString label() const;
  void setNextEnabled(bool enabled);
  // Placed at the end of the row; the header owns it.
  void setTrailing(QWidget* action);

  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }

 signals:
  void previousPressed();
  void nextPressed();
  void labelPressed();

 private:
  QToolButton* previous_;
  ElidedLabel* label_;
  QToolButton* next_;
};

// Runs an attendance write started from a tap; a failure is said in the snack bar.
//
//   spawn(saveOrSay(withoutValue(repository->clear(member.id, day))));
Task<void> saveOrSay(Task<void> write);
template <class T>
Task<void> withoutValue(Task<T> write) {
  co_await std::move(write);
}

// What both attendance tabs are: the period header at the top of a scrolling
// page, and below it a body built afresh for every change.
class AttendancePeriodTab : public QWidget {
  Q_OBJECT

 public:
  AttendancePeriodHeader* header() const { return header_; }

 protected:
  explicit AttendancePeriodTab(QWidget* parent = nullptr);

  // Replaces the body with an empty one and gives its layout.
  QVBoxLayout* freshBody();
  QWidget* body() const { return body_; }
  // The thin running bar shown while what the body needs still loads.
  void showLoading(QVBoxLayout* body);

 private:
  AttendancePeriodHeader* header_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
};

// "No staff yet. Add staff to start tracking attendance." with "Add staff".
QWidget* emptyStaffNote(const std::function<void()>& openStaff, QWidget* parent);

}  // namespace morvado
