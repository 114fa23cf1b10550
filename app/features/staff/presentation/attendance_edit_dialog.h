// One member's day, by hand: the status, the clock-in and clock-out times and a
// note. A clock-out not later than the clock-in is taken as the next morning
// (an overnight stretch). Opened from the daily card and the month dialog.
//
//   co_await showAttendanceEditDialog(this, &container, member, day, row);
#pragma once

#include "core/database/generated/staff_attendance_table.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace morvado {

// A time of day or none: tapping it opens a time picker (at `whenEmpty` while
// it has none), the end button empties it.
class AttendanceTimeField : public QWidget {
  Q_OBJECT

 public:
  AttendanceTimeField(std::optional<QTime> time, QTime whenEmpty, QWidget* parent = nullptr);

  std::optional<QTime> time() const { return time_; }
  void setTime(std::optional<QTime> time);
  QPushButton* pickButton() const { return pick_; }
  QToolButton* endButton() const { return end_; }

 private:
  static Task<void> pick(QPointer<AttendanceTimeField> self);

  std::optional<QTime> time_;
  QTime whenEmpty_;
  QPushButton* pick_;
  QToolButton* end_;
};

class AttendanceEditDialog : public QDialog {
  Q_OBJECT

 public:
  AttendanceEditDialog(ProviderContainer& container, StaffUser member, QDateTime day,
                       std::optional<StaffAttendanceData> row, QWidget* parent = nullptr);

  QComboBox* statusChoice() const { return status_; }
  AttendanceTimeField* clockInField() const { return clockIn_; }
  AttendanceTimeField* clockOutField() const { return clockOut_; }
  QLineEdit* noteField() const { return note_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void save();
  static Task<void> store(QPointer<AttendanceEditDialog> self, ProviderContainer* container);

  ProviderContainer& container_;
  StaffUser member_;
  QDateTime day_;
  bool saving_ = false;
  QComboBox* status_;
  AttendanceTimeField* clockIn_;
  AttendanceTimeField* clockOut_;
  QLineEdit* note_;
  QLabel* error_;
  QPushButton* save_;
};

// Ends when the dialog has closed, saved or not.
Task<void> showAttendanceEditDialog(QPointer<QWidget> host, ProviderContainer* container, StaffUser member,
                                    QDateTime day, std::optional<StaffAttendanceData> row);

}  // namespace morvado
