/*
 * Edits one member's day in a dialog and writes it back as a whole. The constructor fills the
 * fields from the stored row, or with present, no times and an empty note if there is none. save()
 * locks out a second press and starts store(), which joins the times to the day, hands them to the
 * repository and then closes the dialog, or shows the error and unlocks it. The coroutines can
 * outlive the widgets, so they hold guarded pointers and test them after waiting.
 */
#include "features/staff/presentation/attendance_edit_dialog.h"

#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "features/staff/data/attendance_repository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kAttendanceEditWidth = 340;

QLabel* editCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  setInputLabel(caption);
  return caption;
}

// Drops the seconds, so 09:05:42 is edited and saved as 09:05:00. The date is dropped too; store()
// works it out again from the day and the order of the two times.
std::optional<QTime> hourAndMinute(const std::optional<QDateTime>& time) {
  if (!time) return std::nullopt;
  return QTime(time->time().hour(), time->time().minute());
}

}  // namespace

AttendanceTimeField::AttendanceTimeField(std::optional<QTime> time, QTime whenEmpty, QWidget* parent)
    : QWidget(parent), whenEmpty_(whenEmpty) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  pick_ = new QPushButton(this);
  pick_->setObjectName(QStringLiteral("attendanceTimeField"));
  setButtonKind(pick_, ButtonKind::outlined);
  row->addWidget(pick_, 1);
  end_ = new QToolButton(this);
  end_->setAutoRaise(true);
  row->addWidget(end_);
  connect(pick_, &QPushButton::clicked, this, [this] { spawn(pick(QPointer(this))); });
  connect(end_, &QToolButton::clicked, this, [this] {
    // The button's job is decided at press time: with a time it clears, without one it opens the
    // picker, just as its icon shows.
    if (time_) {
      setTime(std::nullopt);
    } else {
      spawn(pick(QPointer(this)));
    }
  });
  // Comes last because setTime() writes to both buttons, which must exist by then.
  setTime(time);
}

// The one place that changes time_, which keeps the text, icon and tooltip in step with it.
void AttendanceTimeField::setTime(std::optional<QTime> time) {
  time_ = time;
  pick_->setText(time ? QLocale::system().toString(*time, QLocale::ShortFormat) : QStringLiteral("—"));
  const QColor primary = AppTheme::primaryOf(this);
  end_->setIcon(materialIcon(time ? QStringLiteral("clear") : QStringLiteral("schedule"), 20, IconStyle::outlined,
                             primary));
  end_->setAccessibleName(time ? QStringLiteral("Clear") : QStringLiteral("Pick a time"));
  end_->setToolTip(end_->accessibleName());
}

Task<void> AttendanceTimeField::pick(QPointer<AttendanceTimeField> self) {
  // whenEmpty_ is only where the picker opens; a field left empty still has no time and is saved
  // without one.
  const QTime start = self->time_.value_or(self->whenEmpty_);
  const std::optional<QTime> picked = co_await pickTime(self.data(), start);
  // Without a picked time the field keeps what it had; emptying it is left to the end button.
  if (self && picked) self->setTime(picked);
}

AttendanceEditDialog::AttendanceEditDialog(ProviderContainer& container, StaffUser member, QDateTime day,
                                           std::optional<StaffAttendanceData> row, QWidget* parent)
    : QDialog(parent), container_(container), member_(std::move(member)), day_(dayStart(day)) {
  setObjectName(QStringLiteral("attendanceEditDialog"));
  // The date in the title is English on any system, as in "05 Mar", while the time fields follow
  // the system locale.
  setWindowTitle(member_.name + QStringLiteral(" · ") +
                 QLocale(QLocale::English).toString(day_.date(), QStringLiteral("dd MMM")));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* content = new QWidget(this);
  content->setFixedWidth(kAttendanceEditWidth);
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(6);
  fields->addWidget(editCaption(QStringLiteral("Status"), content));
  status_ = new QComboBox(content);
  // Each item carries its enum value as data, so store() reads the choice from that and not from
  // the item's position.
  for (AttendanceStatus status : kAttendanceStatuses) status_->addItem(labelOf(status), static_cast<int>(status));
  const AttendanceStatus current = row ? attendanceStatusFromStorage(row->status) : AttendanceStatus::present;
  status_->setCurrentIndex(status_->findData(static_cast<int>(current)));
  fields->addWidget(status_);
  // Read once, so both empty fields open their pickers at the same time of day.
  const QTime now = container_.read(clockProvider)->now().time();
  auto* times = new QHBoxLayout;
  auto* inColumn = new QVBoxLayout;
  inColumn->addWidget(editCaption(QStringLiteral("Clock in"), content));
  clockIn_ = new AttendanceTimeField(row ? hourAndMinute(row->clockIn) : std::nullopt, now, content);
  inColumn->addWidget(clockIn_);
  auto* outColumn = new QVBoxLayout;
  outColumn->addWidget(editCaption(QStringLiteral("Clock out"), content));
  clockOut_ = new AttendanceTimeField(row ? hourAndMinute(row->clockOut) : std::nullopt, now, content);
  outColumn->addWidget(clockOut_);
  times->addLayout(inColumn, 1);
  times->addLayout(outColumn, 1);
  fields->addLayout(times);
  fields->addWidget(editCaption(QStringLiteral("Note (optional)"), content));
  note_ = new QLineEdit(row ? row->note.value_or(QString()) : QString(), content);
  note_->setObjectName(QStringLiteral("attendanceNoteField"));
  fields->addWidget(note_);
  error_ = dialogErrorLabel(content);
  fields->addWidget(error_);
  column->addWidget(content);
  column->addStretch(1);
  save_ = addCancelConfirmRow(this, column, QStringLiteral("Save"));
  connect(save_, &QPushButton::clicked, this, &AttendanceEditDialog::save);
}

void AttendanceEditDialog::save() {
  // Only a failure in store() resets saving_; after a successful save the dialog closes, so it
  // stays set.
  if (saving_) return;
  saving_ = true;
  save_->setEnabled(false);
  spawn(store(QPointer(this), &container_));
}

Task<void> AttendanceEditDialog::store(QPointer<AttendanceEditDialog> self, ProviderContainer* container) {
  // The fields are read before the first wait, while the dialog still exists.
  const QDate date = self->day_.date();
  std::optional<QDateTime> clockIn;
  std::optional<QDateTime> clockOut;
  if (const std::optional<QTime> in = self->clockIn_->time()) clockIn = QDateTime(date, *in);
  // Both times start on the same date. In at 22:00 and out at 06:00 on 5 March puts out before in,
  // so the next step moves it to 06:00 on 6 March. Equal times also move, giving a stretch of one
  // whole day.
  if (const std::optional<QTime> out = self->clockOut_->time()) clockOut = QDateTime(date, *out);
  // Out at or before in: the stretch ran past midnight.
  if (clockIn && clockOut && *clockOut <= *clockIn) clockOut = clockOut->addDays(1);
  const auto status = static_cast<AttendanceStatus>(self->status_->currentData().toInt());
  try {
    co_await container->read(attendanceRepositoryProvider)
        ->save(self->member_.id, self->day_, status, clockIn, clockOut, self->note_->text());
  } catch (...) {
    // With the dialog gone there is no place left to show the error.
    if (!self) co_return;
    // Undoes the lock set by save(), so the user can press Save again with the entries kept.
    self->saving_ = false;
    self->save_->setEnabled(true);
    self->error_->setText(QStringLiteral("Could not save: ") + errorText(std::current_exception()));
    self->error_->show();
    co_return;
  }
  // Runs only once the write has finished, so an accepted dialog means a stored day.
  if (self) self->accept();
}

Task<void> showAttendanceEditDialog(QPointer<QWidget> host, ProviderContainer* container, StaffUser member,
                                    QDateTime day, std::optional<StaffAttendanceData> row) {
  if (!host) co_return;
  // The host is the parent and may delete the dialog during the wait, so a plain pointer could
  // dangle at the last step.
  QPointer<QDialog> dialog = new AttendanceEditDialog(*container, std::move(member), day, std::move(row), host);
  co_await awaitDialog(dialog);
  // A closed QDialog is only hidden by default; without this, each opening would leave one more
  // under the host.
  if (dialog) dialog->deleteLater();
}

namespace {

// Asha's day, clocked in and out with a note.
const ShotRegistration kAttendanceEditShot{"attendance-edit", [](ProviderContainer& c) -> QWidget* {
  // The day is fixed and both times are set, so the current time does not show in the picture.
  const QDateTime day(QDate(2025, 3, 5), QTime(0, 0));
  const StaffUser asha{.id = 1, .name = QStringLiteral("Asha Verma"), .isActive = true};
  // Seconds after midnight: 9 * 3600 + 300 is 09:05, and 18 * 3600 + 1800 is 18:30.
  const StaffAttendanceData row{.id = 1,
                                .staffId = 1,
                                .date = day,
                                .status = storageOf(AttendanceStatus::present),
                                .clockIn = day.addSecs(9 * 3600 + 300),
                                .clockOut = day.addSecs(18 * 3600 + 1800),
                                .note = QStringLiteral("Left early for the bank")};
  return new AttendanceEditDialog(c, asha, day, row);
}};

}  // namespace

}  // namespace morvado
