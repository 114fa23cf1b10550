/*
 * Shows one day's attendance as cards and lets the user change it. The tab keeps only the chosen
 * day; the staff list and the day's rows come from watched providers, and a change in either runs
 * rebuild(), which fills a fresh body from their current values. Presses write through the
 * attendance repository and do not redraw by themselves; the watched rows bring the new state
 * back. To change the day, setDay() clamps it and watchDay() moves the row watch before drawing.
 */
#include "features/staff/presentation/attendance_daily_tab.h"

#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/date_picker_dialog.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/presentation/attendance_edit_dialog.h"
#include "features/staff/presentation/attendance_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace morvado {

namespace {

const QDate kFirstAttendanceDay(2020, 1, 1);

QIcon statusDot(const QColor& color) {
  QPixmap dot(10, 10);
  // A new QPixmap has undefined pixels, so without this fill the corners around the circle could
  // show garbage.
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(0, 0, 10, 10);
  return QIcon(dot);
}

// A count of the day: a dot in the status colour and "Present 4".
QPushButton* countChip(const QString& text, const QColor& color, QWidget* parent) {
  auto* chip = new QPushButton(statusDot(color), text, parent);
  chip->setObjectName(QStringLiteral("attendanceCountChip"));
  setButtonKind(chip, ButtonKind::chip);
  // The chip only shows a number and has no click handler, so keyboard focus skips it.
  chip->setFocusPolicy(Qt::NoFocus);
  return chip;
}

// The day's details: "In 09:05 AM · Out 06:00 PM · 8h 55m · working now · note".
QString dayDetails(const std::optional<StaffAttendanceData>& row) {
  // The empty text for a missing row is what makes staffCard() write "Not marked".
  if (!row) return {};
  QStringList details;
  if (row->clockIn) details << QStringLiteral("In ") + attendanceTimeText(*row->clockIn);
  if (row->clockOut) details << QStringLiteral("Out ") + attendanceTimeText(*row->clockOut);
  const std::chrono::seconds worked = workedTime(*row);
  if (worked.count() > 0) details << workedHoursText(worked);
  // Clocked in with no clock-out is an open stretch. staffCard() repeats this test to choose
  // between clocking in and out, so the two must change together.
  if (row->clockIn && !row->clockOut) details << QStringLiteral("working now");
  if (row->note) details << *row->note;
  return details.join(QStringLiteral(" · "));
}

}  // namespace

AttendanceDailyTab::AttendanceDailyTab(ProviderContainer& container, std::function<void()> openStaff, QWidget* parent)
    : AttendancePeriodTab(parent), container_(container), openStaff_(std::move(openStaff)) {
  setObjectName(QStringLiteral("attendanceDailyTab"));
  // Must come before watchDay(), which builds its query from day_.
  day_ = today();
  AttendancePeriodHeader* periodHeader = header();
  connect(periodHeader, &AttendancePeriodHeader::previousPressed, this, [this] { setDay(day_.addDays(-1)); });
  connect(periodHeader, &AttendancePeriodHeader::nextPressed, this, [this] {
    // Tested again at press time, because the header's enabled state dates from the last rebuild.
    if (day_ < today()) setDay(day_.addDays(1));
  });
  connect(periodHeader, &AttendancePeriodHeader::labelPressed, this, [this] {
    // The lambda captures nothing and takes its values as parameters, which the coroutine copies
    // into its own frame. Captures would live in the lambda object, which is gone after this
    // statement while the picker may still be open.
    spawn([](QPointer<AttendanceDailyTab> self, QDate current, QDate last) -> Task<void> {
      const std::optional<QDate> picked = co_await pickDate(self.data(), current, kFirstAttendanceDay, last);
      // The tab may have been destroyed while the picker was open, hence the test of self. Without
      // a picked date the day stays as it was.
      if (self && picked) self->setDay(QDateTime(*picked, QTime(0, 0)));
    }(QPointer(this), day_.date(), today().date()));
  });
  // Made once, since the staff list does not depend on the day; the row watch is the one that
  // watchDay() swaps.
  staffWatch_ = container_.listen(staffUsersProvider, [this](const AsyncValue<std::vector<StaffUser>>&) { rebuild(); });
  watchDay();
}

// Asks the clock on each call, so a tab left open past midnight counts the new day as today the
// next time this runs.
QDateTime AttendanceDailyTab::today() const { return dayStart(container_.read(clockProvider)->now()); }

void AttendanceDailyTab::setDay(const QDateTime& day) {
  // A day to come is pulled back: if today is 5 March, 7 March becomes 5 March. Both sides are day
  // starts, which lets the other methods compare days with == and <.
  day_ = std::min(dayStart(day), today());
  watchDay();
}

void AttendanceDailyTab::watchDay() {
  // The new day's query starts before the old one lets go.
  Subscription next = container_.listen(attendanceRangeProvider(dayPeriod(day_)),
                                        [this](const AsyncValue<std::vector<StaffAttendanceData>>&) { rebuild(); });
  rowsWatch_ = std::move(next);
  // Draws now, so the header and body leave the old day even if the new rows have not arrived.
  rebuild();
}

void AttendanceDailyTab::rebuild() {
  const QDateTime now = today();
  // Besides the label, this flag decides whether the cards get a clock button.
  const bool isToday = day_ == now;
  header()->setLabel(isToday ? QStringLiteral("Today · ") + attendanceDayText(day_) : attendanceDayText(day_));
  header()->setNextEnabled(day_ < now);
  QVBoxLayout* content = freshBody();

  const AsyncValue<std::vector<StaffUser>>& staffList = container_.read(staffUsersProvider);
  const AsyncValue<std::vector<StaffAttendanceData>>& dayRows =
      container_.read(attendanceRangeProvider(dayPeriod(day_)));
  // Both are needed, because visibleStaff() works from the staff list and the rows together. The
  // values below are dereferenced without a further test, so this check has to stay ahead of them.
  if (!staffList.hasValue() || !dayRows.hasValue()) return showLoading(content);
  const std::vector<StaffAttendanceData>& rows = *dayRows.value();
  const std::vector<StaffUser> shown = visibleStaff(*staffList.value(), rows);
  if (shown.empty()) {
    content->addWidget(emptyStaffNote(openStaff_, body()));
    return;
  }
  std::map<std::int64_t, StaffAttendanceData> rowOf;
  // Keyed by member for the lookups below; should two rows share a staffId, the later one wins.
  for (const StaffAttendanceData& row : rows) rowOf.insert_or_assign(row.staffId, row);

  auto* counts = new QHBoxLayout;
  counts->setSpacing(8);
  for (AttendanceStatus status : kAttendanceStatuses) {
    // Counts stored rows, so a member without a row appears in none of these chips, and a status
    // nobody has still gets its chip with 0.
    const auto count = std::count_if(rows.begin(), rows.end(), [status](const StaffAttendanceData& row) {
      return attendanceStatusFromStorage(row.status) == status;
    });
    counts->addWidget(
        countChip(labelOf(status) + QLatin1Char(' ') + QString::number(count), attendanceStatusColor(status), body()));
  }
  counts->addStretch();
  content->addLayout(counts);

  std::vector<std::int64_t> unmarked;
  for (const StaffUser& member : shown) {
    // An inactive member without a row is not offered for marking. With five shown, one of them
    // inactive, and rows for three of the active ones, a single id lands here.
    if (member.isActive && !rowOf.contains(member.id)) unmarked.push_back(member.id);
  }
  if (!unmarked.empty()) {
    auto* rest = new QHBoxLayout;
    rest->setSpacing(8);
    rest->addWidget(countChip(QStringLiteral("Not marked ") + QString::number(unmarked.size()),
                              attendanceStatusColor(std::nullopt), body()));
    auto* markRest = new QPushButton(QStringLiteral("Mark rest present"), body());
    markRest->setObjectName(QStringLiteral("markRestPresent"));
    setButtonKind(markRest, ButtonKind::text);
    markRest->setIcon(materialIcon(QStringLiteral("done_all"), 18, IconStyle::outlined, AppTheme::primaryOf(this)));
    rest->addWidget(markRest);
    rest->addStretch();
    content->addLayout(rest);
    // The ids and the day are copied together, so the press marks the members of this list on the
    // day it was made for.
    connect(markRest, &QPushButton::clicked, this, [this, unmarked, day = day_] {
      spawn(saveOrSay(withoutValue(container_.read(attendanceRepositoryProvider)->markUnmarkedPresent(unmarked, day))));
    });
  }

  for (const StaffUser& member : shown) {
    const auto found = rowOf.find(member.id);
    // A member without a row is passed as nullopt, which gives a card with no chip checked and no
    // "Clear" action.
    content->addWidget(staffCard(member, found == rowOf.end() ? std::nullopt : std::optional(found->second), isToday));
  }
}

QWidget* AttendanceDailyTab::staffCard(const StaffUser& member, const std::optional<StaffAttendanceData>& row,
                                       bool isToday) {
  const std::optional<AttendanceStatus> status =
      row ? std::optional(attendanceStatusFromStorage(row->status)) : std::nullopt;
  const bool working = row && row->clockIn && !row->clockOut;
  const QColor primary = AppTheme::primaryOf(this);
  auto* card = new Card(body());
  card->setObjectName(QStringLiteral("dailyStaffCard"));
  card->setAccessibleName(member.name);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 10, 10, 10);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(attendanceAvatar(member.name, status, card));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new QLabel(member.name, card);
  setTextStyle(name, TextStyle::titleSmall);
  texts->addWidget(name);
  QStringList subtitle;
  if (member.designation) subtitle << *member.designation;
  const QString details = dayDetails(row);
  subtitle << (details.isEmpty() ? QStringLiteral("Not marked") : details);
  auto* facts = new QLabel(subtitle.join(QStringLiteral(" • ")), card);
  facts->setObjectName(QStringLiteral("dailyStaffFacts"));
  facts->setWordWrap(true);
  setTextStyle(facts, TextStyle::bodySmall);
  texts->addWidget(facts);
  top->addLayout(texts, 1);

  // Copies for the handlers below: member is a reference that may be gone by the time of a press,
  // and the write must go to the day this card was drawn for.
  const std::int64_t id = member.id;
  const QDateTime day = day_;
  // toggleClock() takes a member but no day, so its button belongs on today's cards alone.
  if (isToday) {
    auto* clock = new QToolButton(card);
    clock->setObjectName(QStringLiteral("clockNowButton"));
    clock->setAutoRaise(true);
    clock->setToolTip(working ? QStringLiteral("Clock out now") : QStringLiteral("Clock in now"));
    clock->setAccessibleName(clock->toolTip());
    clock->setIcon(materialIcon(working ? QStringLiteral("logout") : QStringLiteral("login"), 22, IconStyle::outlined,
                                primary));
    top->addWidget(clock);
    connect(clock, &QToolButton::clicked, this, [this, id] {
      spawn(saveOrSay(withoutValue(container_.read(attendanceRepositoryProvider)->toggleClock(id))));
    });
  }
  auto* more = new QToolButton(card);
  more->setObjectName(QStringLiteral("dayActionsButton"));
  more->setAccessibleName(QStringLiteral("Day actions"));
  more->setAutoRaise(true);
  more->setIcon(materialIcon(QStringLiteral("more_vert"), 22, IconStyle::outlined, primary));
  more->setPopupMode(QToolButton::InstantPopup);
  // The button is the parent because setMenu() does not take ownership; this way the menu is
  // deleted along with the button.
  auto* menu = new QMenu(more);
  menu->addAction(QStringLiteral("Edit times / note"), this, [this, member, day, row] {
    // The row goes along as drawn, so the dialog starts from what the card shows. Without a row it
    // starts with present and no times.
    spawn(showAttendanceEditDialog(QPointer<QWidget>(this), &container_, member, day, row));
  });
  if (row) {
    menu->addAction(QStringLiteral("Clear"), this, [this, id, day] {
      spawn(saveOrSay(withoutValue(container_.read(attendanceRepositoryProvider)->clear(id, day))));
    });
  }
  more->setMenu(menu);
  top->addWidget(more);
  column->addLayout(top);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  for (AttendanceStatus choice : kAttendanceStatuses) {
    auto* chip = new QPushButton(labelOf(choice), card);
    chip->setObjectName(QStringLiteral("attendanceStatusChip"));
    setButtonKind(chip, ButtonKind::chip);
    chip->setCheckable(true);
    // An empty status equals no choice, so an unmarked member has every chip unchecked.
    chip->setChecked(status == choice);
    const QString tint = attendanceStatusColor(choice).name();
    // One arg() fills both places, since it replaces each occurrence of %1.
    chip->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; border-color: %1; color: white; }").arg(tint));
    chips->addWidget(chip);
    // A checkable button has already toggled itself when clicked arrives. Pressing "Absent" for a
    // present member would therefore leave two chips checked until the redraw, so the handler
    // first restores the state from drawing time. setChecked() does not emit clicked, so this
    // cannot loop.
    connect(chip, &QPushButton::clicked, this, [this, chip, id, day, choice, selected = status == choice] {
      chip->setChecked(selected);  // the stored status decides, once it is written
      spawn(saveOrSay(container_.read(attendanceRepositoryProvider)->setStatus(id, day, choice)));
    });
  }
  chips->addStretch();
  column->addLayout(chips);
  return card;
}

}  // namespace morvado
