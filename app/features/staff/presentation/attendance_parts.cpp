/*
 * Formats dates, hours and counts, picks status colours and lays out the frame in which a period
 * is shown. A press on the header's arrows or label only becomes a signal: the header moves
 * nothing itself, so its listener changes the period and then calls setLabel and setNextEnabled.
 * AttendancePeriodTab keeps that header in place and swaps the widget under it, so a rebuild calls
 * freshBody first and fills the layout it returns, with showLoading if data is still on its way.
 * Writes pass through saveOrSay, which turns an exception into a message.
 */
#include "features/staff/presentation/attendance_parts.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kAttendanceAvatarSize = 40;

// The period's label, which opens the picker when pressed; cut with "…" when room is short.
class PeriodLabel : public ElidedLabel {
 public:
  PeriodLabel(std::function<void()> pressed, QWidget* parent) : ElidedLabel(QString(), parent), pressed_(std::move(pressed)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Acts on the release, which Qt sends to the label that took the press even when the pointer has
  // since left it. The rect test lets a press be cancelled by dragging away; without it the picker
  // would open anyway.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) pressed_();
  }

 private:
  std::function<void()> pressed_;
};

// The button shows an icon alone, so the name serves both as tooltip and as the text a screen
// reader speaks.
QToolButton* chevronButton(const QString& icon, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setAutoRaise(true);
  button->setIcon(materialIcon(icon, 24, IconStyle::outlined, AppTheme::primaryOf(parent)));
  button->setIconSize(QSize(24, 24));
  return button;
}

}  // namespace

QString attendanceDayText(const QDateTime& day) {
  return QLocale(QLocale::English).toString(day.date(), QStringLiteral("ddd, dd MMM yyyy"));
}

// With AP in the format hh runs from 01 to 12: 13:05 gives "01:05 PM" and midnight gives "12:00
// AM".
QString attendanceTimeText(const QDateTime& time) {
  return QLocale(QLocale::English).toString(time.time(), QStringLiteral("hh:mm AP"));
}

QString attendanceMonthText(const QDateTime& month) {
  return QLocale(QLocale::English).toString(month.date(), QStringLiteral("MMMM yyyy"));
}

// Cuts to whole minutes, never rounding up: 25,530 seconds are 425 minutes and give "7h 05m".
// Hours do not wrap at a day, so a month's total of 1,500 minutes reads "25h 00m".
QString workedHoursText(std::chrono::seconds worked) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(worked).count();
  return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString monthCountsText(const StaffMonthSummary& summary) {
  return QStringLiteral("P %1 · H %2 · L %3 · A %4")
      .arg(summary.presentDays)
      .arg(summary.halfDays)
      .arg(summary.leaveDays)
      .arg(summary.absentDays);
}

QColor attendanceStatusColor(std::optional<AttendanceStatus> status) {
  if (!status) return {0x9E, 0x9E, 0x9E};
  switch (*status) {
    case AttendanceStatus::present: return {0x2E, 0x7D, 0x32};
    case AttendanceStatus::halfDay: return {0xEF, 0x6C, 0x00};
    case AttendanceStatus::leave: return {0x15, 0x65, 0xC0};
    case AttendanceStatus::absent: return {0xC6, 0x28, 0x28};
  }
  // Reached only by a value outside the four named ones. The switch has no default, so compilers
  // can warn when a new status is added without a colour.
  return {0x9E, 0x9E, 0x9E};
}

// Keeps the recorded days of a deactivated member in view. Every member is looked up in `rows`
// from the start, so 10 members and 300 rows cost up to 3,000 comparisons. A row whose staffId
// matches nobody in `staff` adds nothing to the result.
std::vector<StaffUser> visibleStaff(const std::vector<StaffUser>& staff, const std::vector<StaffAttendanceData>& rows) {
  std::vector<StaffUser> shown;
  for (const StaffUser& member : staff) {
    const bool hasRow = std::any_of(rows.begin(), rows.end(),
                                    [&member](const StaffAttendanceData& row) { return row.staffId == member.id; });
    if (member.isActive || hasRow) shown.push_back(member);
  }
  return shown;
}

QWidget* attendanceAvatar(const QString& name, std::optional<AttendanceStatus> status, QWidget* parent) {
  const QColor color = attendanceStatusColor(status);
  QColor tint = color;
  tint.setAlphaF(0.15f);
  auto* avatar = new QLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), parent);
  avatar->setObjectName(QStringLiteral("attendanceAvatar"));
  avatar->setFixedSize(kAttendanceAvatarSize, kAttendanceAvatarSize);
  avatar->setAlignment(Qt::AlignCenter);
  setTextStyle(avatar, TextStyle::titleMedium);
  // The radius is half the fixed size, 20 of 40, which makes the square a circle. HexArgb keeps
  // the tint's alpha, which a plain name() would drop: present becomes #262e7d32, and the
  // background behind shows through.
  avatar->setStyleSheet(QStringLiteral("border-radius: %1px; background: %2; color: %3;")
                            .arg(kAttendanceAvatarSize / 2)
                            .arg(tint.name(QColor::HexArgb), color.name()));
  return avatar;
}

AttendancePeriodHeader::AttendancePeriodHeader(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  previous_ = chevronButton(QStringLiteral("chevron_left"), QStringLiteral("Previous"), this);
  row->addWidget(previous_);
  label_ = new PeriodLabel([this] { emit labelPressed(); }, this);
  label_->setObjectName(QStringLiteral("periodLabel"));
  label_->setContentsMargins(8, 4, 8, 4);
  setTextStyle(label_, TextStyle::titleMedium);
  row->addWidget(label_);
  next_ = chevronButton(QStringLiteral("chevron_right"), QStringLiteral("Next"), this);
  row->addWidget(next_);
  // Keeps the arrows and label together on the left, and pushes whatever setTrailing adds later to
  // the right end.
  row->addStretch(1);
  connect(previous_, &QToolButton::clicked, this, &AttendancePeriodHeader::previousPressed);
  connect(next_, &QToolButton::clicked, this, &AttendancePeriodHeader::nextPressed);
}

// The accessible name carries the whole text as well, since the painted label may be cut.
void AttendancePeriodHeader::setLabel(const QString& label) {
  label_->setText(label);
  label_->setAccessibleName(label);
}

QString AttendancePeriodHeader::label() const { return label_->fullText(); }

void AttendancePeriodHeader::setNextEnabled(bool enabled) { next_->setEnabled(enabled); }

// The cast holds because the constructor installs a QHBoxLayout. Each call appends, so a second
// action stands beside the first and does not replace it.
void AttendancePeriodHeader::setTrailing(QWidget* action) {
  action->setParent(this);
  static_cast<QHBoxLayout*>(layout())->addWidget(action);
}

AttendancePeriodTab::AttendancePeriodTab(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 12, 16, 16);
  column_->setSpacing(10);
  header_ = new AttendancePeriodHeader(page);
  column_->addWidget(header_);
  // Takes the spare height, so that header and body stay at the top. The stretch sits at index 1
  // until freshBody inserts the body there and moves it to 2.
  column_->addStretch(1);
  outer->addWidget(new DampedScrollView(page, 80, nullptr, this));
}

// Deletes the old body at once, with all its children; on the first call body_ is null and the
// delete does nothing. Pointers into the old body are dead afterwards, and a signal handler of a
// widget inside it must not get here while that widget is still emitting. The deleted widget
// leaves the column by itself, so index 1 is again the place right under the header.
QVBoxLayout* AttendancePeriodTab::freshBody() {
  delete body_;
  body_ = new QWidget(column_->parentWidget());
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  column_->insertWidget(1, body_);
  return layout;
}

void AttendancePeriodTab::showLoading(QVBoxLayout* body) {
  auto* loading = new QProgressBar(body_);
  // An empty range makes the bar run without end instead of showing a percentage.
  loading->setRange(0, 0);
  loading->setMaximumHeight(4);
  loading->setTextVisible(false);
  body->addWidget(loading);
}

// Takes the task by value, so the coroutine owns the write while it runs, even after the tap's
// handler has returned. The await stands inside the try because that is where a failed write
// throws. No widget is touched, so the tab may be gone by then.
Task<void> saveOrSay(Task<void> write) {
  try {
    co_await std::move(write);
  } catch (...) {
    showAppSnackBar(QStringLiteral("Could not save: ") + errorText(std::current_exception()), kSnackBarError);
  }
}

QWidget* emptyStaffNote(const std::function<void()>& openStaff, QWidget* parent) {
  auto* note = new QWidget(parent);
  note->setObjectName(QStringLiteral("emptyStaffNote"));
  auto* column = new QVBoxLayout(note);
  column->setContentsMargins(0, 32, 0, 32);
  column->setSpacing(12);
  auto* text = new QLabel(QStringLiteral("No staff yet. Add staff to start tracking attendance."), note);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* add = new QPushButton(QStringLiteral("Add staff"), note);
  setButtonKind(add, ButtonKind::outlined);
  add->setIcon(materialIcon(QStringLiteral("person_add"), 18, IconStyle::outlined, AppTheme::primaryOf(parent)));
  column->addWidget(add, 0, Qt::AlignHCenter);
  // Captures openStaff by copy, since the reference may no longer be valid when the click comes.
  // The function must not be empty, as calling an empty one throws.
  QObject::connect(add, &QPushButton::clicked, note, [openStaff] { openStaff(); });
  return note;
}

}  // namespace morvado
