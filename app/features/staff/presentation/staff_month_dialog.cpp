/*
 * Builds a dialog for one member and one month, and reads everything it shows from providers. The
 * constructor subscribes to the staff list and to the month's attendance rows; a change in either
 * calls rebuild(), which throws the whole body away and makes a new one from the current values.
 * Nothing is patched in place, so edits made in the attendance dialog come back through the
 * subscription and not through a return value. Clicks start detached tasks, which hold the dialog
 * by QPointer because it can be gone when they resume. Code outside opens it through
 * showStaffMonthDialog(), which also disposes of it.
 */
#include "features/staff/presentation/staff_month_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/attendance_edit_dialog.h"
#include "features/staff/presentation/attendance_parts.h"
#include "features/staff/presentation/salary_payment_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace morvado {

namespace {

constexpr int kMonthDialogWidth = 480;
constexpr int kMonthDialogHeight = 640;
constexpr int kMonthDayColumnWidth = 64;  // "Wed 30", so the days line up

// Collects just the parts the row has and joins them, so a missing one leaves no stray separator.
// A row with a clock-in and the note "late" but no clock-out gives the "In" time, " · " and
// "late"; a row with none of the three gives an empty string, for which monthDayLine() adds no
// label.
QString monthDayFacts(const StaffAttendanceData& row) {
  QStringList facts;
  if (row.clockIn) facts << QStringLiteral("In ") + attendanceTimeText(*row.clockIn);
  if (row.clockOut) facts << QStringLiteral("Out ") + attendanceTimeText(*row.clockOut);
  if (row.note) facts << *row.note;
  return facts.join(QStringLiteral(" · "));
}

// One day of the list: "Mon 03", the status in its colour (or "—"), the times, an edit mark.
QPushButton* monthDayLine(const QDateTime& day, const std::optional<StaffAttendanceData>& row, QWidget* parent) {
  auto* line = new QPushButton(parent);
  line->setObjectName(QStringLiteral("monthDayLine"));
  // The English locale is fixed, so the day reads the same under any system language. The visible
  // day label below reuses this text.
  line->setAccessibleName(QLocale(QLocale::English).toString(day.date(), QStringLiteral("ddd dd")));
  line->setFlat(true);
  line->setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(12);
  auto* dayLabel = new QLabel(line->accessibleName(), line);
  setTextStyle(dayLabel, TextStyle::bodySmall);
  dayLabel->setMinimumWidth(kMonthDayColumnWidth);
  dayLabel->setStyleSheet(QStringLiteral("color: %1;").arg(line->palette().color(QPalette::PlaceholderText).name()));
  layout->addWidget(dayLabel);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  // No row is different from a stored status: it stays nullopt, which gives the dash and leaves
  // the label in its default colour.
  const std::optional<AttendanceStatus> status =
      row ? std::optional(attendanceStatusFromStorage(row->status)) : std::nullopt;
  auto* statusLabel = new QLabel(status ? labelOf(*status) : QStringLiteral("—"), line);
  statusLabel->setObjectName(QStringLiteral("monthDayStatus"));
  setTextStyle(statusLabel, TextStyle::titleSmall);
  if (status) statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(attendanceStatusColor(status).name()));
  texts->addWidget(statusLabel);
  if (row) {
    const QString facts = monthDayFacts(*row);
    if (!facts.isEmpty()) {
      auto* factsLabel = new QLabel(facts, line);
      factsLabel->setWordWrap(true);
      setTextStyle(factsLabel, TextStyle::bodySmall);
      texts->addWidget(factsLabel);
    }
  }
  layout->addLayout(texts, 1);
  layout->addWidget(new MaterialIcon(QStringLiteral("edit"), 18, IconStyle::outlined, line));
  // The labels cover much of the button and would otherwise be the target of the mouse. This must
  // run after the labels have been added, since findChildren() sees just those that exist now.
  for (QLabel* label : line->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A QPushButton takes its size hint from its own text and icon, here none, and not from a layout
  // placed inside it. Without this minimum the status and facts would be squeezed.
  line->setMinimumHeight(layout->sizeHint().height());
  return line;
}

}  // namespace

// The month is cut to its start, so a caller may pass any moment within it, and rebuild() can
// reach day n by adding n - 1 days.
StaffMonthDialog::StaffMonthDialog(ProviderContainer& container, std::int64_t staffId, QDateTime month,
                                   QWidget* parent)
    : QDialog(parent), container_(container), staffId_(staffId), month_(monthStart(month)) {
  setObjectName(QStringLiteral("staffMonthDialog"));
  // The maximum equals the opening size, so the dialog can be made smaller but not larger.
  setMaximumSize(kMonthDialogWidth, kMonthDialogHeight);
  resize(kMonthDialogWidth, kMonthDialogHeight);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 16, 16, 16);
  // column_ has to exist before the subscriptions, because rebuild() puts the body into it.
  staffWatch_ = container_.listen(staffUsersProvider, [this](const AsyncValue<std::vector<StaffUser>>&) { rebuild(); });
  rowsWatch_ = container_.listen(attendanceRangeProvider(monthPeriod(month_)),
                                 [this](const AsyncValue<std::vector<StaffAttendanceData>>&) { rebuild(); });
  // Fills the dialog from whatever the providers hold now, without waiting for a change.
  rebuild();
}

void StaffMonthDialog::rebuild() {
  // Deleting the old body also deletes its child widgets, takes it out of column_ and drops their
  // click connections. On the first call body_ is null and the delete does nothing. salary_
  // pointed into that body, so it is cleared at once and stays null if the member is not found
  // below.
  delete body_;
  salary_ = nullptr;
  body_ = new QWidget(this);
  column_->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  const std::vector<StaffUser> staff = staffListOrEmpty(container_.read(staffUsersProvider));
  const auto member = std::find_if(staff.begin(), staff.end(), [this](const StaffUser& m) { return m.id == staffId_; });
  if (member == staff.end()) return;  // deleted meanwhile: nothing to show
  setWindowTitle(member->name);
  // While the rows are loading or have failed this is an empty list: the days then show dashes
  // until the subscription calls rebuild() again.
  const std::vector<StaffAttendanceData> rows =
      container_.read(attendanceRangeProvider(monthPeriod(month_))).valueOr({});
  const StaffMonthSummary summary = summarizeMonth(*member, month_, rows);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);

  auto* head = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(member->name + QStringLiteral(" · ") + attendanceMonthText(month_), body_);
  title->setObjectName(QStringLiteral("monthDialogTitle"));
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleMedium);
  texts->addWidget(title);
  QString pay = QStringLiteral("Est. pay ") + money.format(summary.pay.rupees());
  // A salary of zero or less counts as not set, and the hint takes the place of the amount in
  // brackets.
  if (member->salaryAmount > 0) {
    pay += QStringLiteral(" (") + money.format(Money::clampedFromRupees(member->salaryAmount).rupees()) +
           suffixOf(salaryOf(*member)) + QStringLiteral(")");
  } else {
    pay += QStringLiteral(" — set salary in Staff");
  }
  auto* subtitle = new QLabel(
      monthCountsText(summary) + QStringLiteral(" · ") + workedHoursText(summary.worked) + QLatin1Char('\n') + pay,
      body_);
  subtitle->setObjectName(QStringLiteral("monthDialogSubtitle"));
  subtitle->setWordWrap(true);
  setTextStyle(subtitle, TextStyle::bodySmall);
  texts->addWidget(subtitle);
  head->addLayout(texts, 1);
  auto* close = new QToolButton(body_);
  close->setAccessibleName(QStringLiteral("Close"));
  close->setToolTip(close->accessibleName());
  close->setAutoRaise(true);
  close->setIcon(materialIcon(QStringLiteral("close"), 22, IconStyle::outlined, AppTheme::primaryOf(this)));
  head->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(head);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);

  // The key is the day of the month, which is unique because the rows span one month. The list can
  // hold other members' rows, hence the filter. If a day occurs twice, the later row in the list
  // wins.
  std::map<int, StaffAttendanceData> rowOfDay;
  for (const StaffAttendanceData& row : rows) {
    if (row.staffId == member->id) rowOfDay.insert_or_assign(row.date.date().day(), row);
  }
  // Today is cut to its start so that it compares equal to its own line. At 14:30 on the 10th, day
  // 10 is not greater than today and is shown, while day 11 ends the loop. A month still to come
  // gets no lines, and a past month gets all its days.
  const QDateTime today = dayStart(container_.read(clockProvider)->now());
  auto* list = new QWidget;
  auto* lines = new QVBoxLayout(list);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  for (int n = 1; n <= daysInMonth(month_); ++n) {
    const QDateTime day = month_.addDays(n - 1);
    if (day > today) break;
    const auto found = rowOfDay.find(n);
    const std::optional<StaffAttendanceData> row =
        found == rowOfDay.end() ? std::nullopt : std::optional(found->second);
    QPushButton* line = monthDayLine(day, row, list);
    lines->addWidget(line);
    // Everything is captured by value: member points into the local staff list and row is a local
    // too, and both are gone by the time of a click. An empty row tells the edit dialog that the
    // day has no entry yet.
    connect(line, &QPushButton::clicked, this, [this, person = *member, day, row] {
      spawn(showAttendanceEditDialog(QPointer<QWidget>(this), &container_, person, day, row));
    });
  }
  lines->addStretch();
  // The list takes all the spare height, so the heading above and the salary button below stay in
  // view while the days scroll.
  column->addWidget(new DampedScrollView(list, 48, nullptr, body_), 1);

  salary_ = new QPushButton(QStringLiteral("Record salary as expense"), body_);
  salary_->setObjectName(QStringLiteral("recordSalaryButton"));
  setButtonKind(salary_, ButtonKind::outlined);
  salary_->setIcon(materialIcon(QStringLiteral("payments"), 18, IconStyle::outlined, AppTheme::primaryOf(this)));
  column->addWidget(salary_);
  connect(salary_, &QPushButton::clicked, this, [this] { spawn(recordSalary(QPointer(this), &container_)); });
}

// Reads the member and rows afresh at the click and does not reuse the figures on screen. It is
// static and takes a QPointer because the payment dialog can outlast this one. Up to the co_await
// self must be alive, since it is used unchecked; container must stay valid for the whole task.
Task<void> StaffMonthDialog::recordSalary(QPointer<StaffMonthDialog> self, ProviderContainer* container) {
  const std::vector<StaffUser> staff = staffListOrEmpty(container->read(staffUsersProvider));
  const auto member =
      std::find_if(staff.begin(), staff.end(), [&self](const StaffUser& m) { return m.id == self->staffId_; });
  if (member == staff.end()) co_return;
  const std::vector<StaffAttendanceData> rows =
      container->read(attendanceRangeProvider(monthPeriod(self->month_))).valueOr({});
  const StaffMonthSummary summary = summarizeMonth(*member, self->month_, rows);
  const bool paid = co_await showSalaryPaymentDialog(self.data(), container, summary);
  // The wait may have ended with this dialog closed or destroyed, so both are tested before the
  // message is shown. The summary is a local copy and still holds the name.
  if (paid && self && self->isVisible()) {
    showAppSnackBar(QStringLiteral("Salary for ") + summary.staff.name + QStringLiteral(" added to expenses"),
                    kSnackBarGreen);
  }
}

// Does nothing if the host is already gone. The host is the dialog's parent and may destroy it
// during the wait, so the QPointer is tested again before the dialog is released. deleteLater()
// leaves the deletion to the event loop, so the dialog is not destroyed inside one of its own
// handlers.
Task<void> showStaffMonthDialog(QPointer<QWidget> host, ProviderContainer* container, std::int64_t staffId,
                                QDateTime month) {
  if (!host) co_return;
  QPointer<QDialog> dialog = new StaffMonthDialog(*container, staffId, std::move(month), host);
  co_await awaitDialog(dialog);
  if (dialog) dialog->deleteLater();
}

}  // namespace morvado
