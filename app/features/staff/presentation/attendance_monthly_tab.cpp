/*
 * Sums up a month of attendance and estimated pay per member and exports it as a CSV register. The
 * tab keeps only the chosen month; the staff list, rows and currency format come from watched
 * providers, and a change in one of them runs rebuild(), which works out the summaries again.
 * setMonth() clamps the month and watchMonth() moves the row watch before drawing. A press on a
 * card opens that member's month, while the export reads the providers afresh and does not rely on
 * what was drawn.
 */
#include "features/staff/presentation/attendance_monthly_tab.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/date_picker_dialog.h"
#include "features/staff/data/attendance_register_csv.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/presentation/attendance_parts.h"
#include "features/staff/presentation/staff_month_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QDate kFirstAttendanceMonth(2020, 1, 1);

// A member's month in one card, all of it one button.
QPushButton* monthCard(const StaffMonthSummary& summary, const CurrencyFormatter& money, QWidget* parent) {
  auto* card = new QPushButton(parent);
  card->setObjectName(QStringLiteral("monthStaffCard"));
  card->setAccessibleName(summary.staff.name);
  card->setFlat(true);
  card->setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(card);
  line->setContentsMargins(14, 10, 14, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new QLabel(summary.staff.name, card);
  setTextStyle(name, TextStyle::titleSmall);
  texts->addWidget(name);
  QString facts = monthCountsText(summary);
  if (summary.worked.count() > 0) facts += QStringLiteral(" · ") + workedHoursText(summary.worked);
  auto* factsLabel = new QLabel(facts, card);
  factsLabel->setObjectName(QStringLiteral("monthStaffFacts"));
  factsLabel->setWordWrap(true);
  setTextStyle(factsLabel, TextStyle::bodySmall);
  texts->addWidget(factsLabel);
  line->addLayout(texts, 1);
  auto* amounts = new QVBoxLayout;
  amounts->setSpacing(0);
  auto* pay = new QLabel(money.format(summary.pay.rupees()), card);
  pay->setObjectName(QStringLiteral("monthStaffPay"));
  pay->setAlignment(Qt::AlignRight);
  setTextStyle(pay, TextStyle::titleSmall);
  auto* caption = new QLabel(QStringLiteral("est. pay"), card);
  caption->setAlignment(Qt::AlignRight);
  setTextStyle(caption, TextStyle::labelSmall);
  amounts->addWidget(pay);
  amounts->addWidget(caption);
  line->addLayout(amounts);
  // Mouse events go through the labels to the button beneath, so the card reacts as one button
  // wherever it is pressed. This has to follow the creation of the labels, since findChildren()
  // finds only those that already exist.
  for (QLabel* label : card->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A QPushButton takes its size from its own text and icon, not from a layout inside it. Without
  // this minimum the button, which has no text, would be too low for its labels.
  card->setMinimumHeight(line->sizeHint().height());
  return card;
}

}  // namespace

AttendanceMonthlyTab::AttendanceMonthlyTab(ProviderContainer& container, std::function<void()> openStaff,
                                           QWidget* parent)
    : AttendancePeriodTab(parent), container_(container), openStaff_(std::move(openStaff)) {
  setObjectName(QStringLiteral("attendanceMonthlyTab"));
  // Must be set before watchMonth(), which builds its query from it.
  month_ = thisMonth();
  AttendancePeriodHeader* periodHeader = header();
  // Created ahead of the watches because rebuild() switches this button on and off.
  export_ = new QToolButton(periodHeader);
  export_->setObjectName(QStringLiteral("exportRegisterButton"));
  export_->setToolTip(QStringLiteral("Export register (CSV)"));
  export_->setAccessibleName(export_->toolTip());
  export_->setAutoRaise(true);
  export_->setIcon(materialIcon(QStringLiteral("download"), 22, IconStyle::outlined, AppTheme::primaryOf(this)));
  periodHeader->setTrailing(export_);

  connect(periodHeader, &AttendancePeriodHeader::previousPressed, this, [this] { setMonth(month_.addMonths(-1)); });
  connect(periodHeader, &AttendancePeriodHeader::nextPressed, this, [this] {
    // The month is compared again on the press, as the clock may have moved on since the header
    // was drawn.
    if (month_ < thisMonth()) setMonth(month_.addMonths(1));
  });
  connect(periodHeader, &AttendancePeriodHeader::labelPressed, this, [this] {
    // Values come in as parameters, so they live in the coroutine's frame; captures would be lost
    // with the temporary lambda while the picker is open.
    spawn([](QPointer<AttendanceMonthlyTab> self, QDate current, QDate last) -> Task<void> {
      const std::optional<QDate> picked = co_await pickDate(self.data(), current, kFirstAttendanceMonth, last,
                                                            QStringLiteral("Pick any day in the month"));
      // The picker allows days up to today, and setMonth() reduces the choice to its month, so 17
      // March opens March. A destroyed tab or no choice changes nothing.
      if (self && picked) self->setMonth(QDateTime(*picked, QTime(0, 0)));
    }(QPointer(this), month_.date(), dayStart(container_.read(clockProvider)->now()).date()));
  });
  connect(export_, &QToolButton::clicked, this, [this] { spawn(exportRegister(QPointer(this), &container_)); });
  staffWatch_ = container_.listen(staffUsersProvider, [this](const AsyncValue<std::vector<StaffUser>>&) { rebuild(); });
  // Amounts are drawn as finished text, so a new currency format needs a redraw even when the rows
  // stay the same.
  moneyWatch_ = container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { rebuild(); });
  watchMonth();
}

QDateTime AttendanceMonthlyTab::thisMonth() const { return monthStart(container_.read(clockProvider)->now()); }

void AttendanceMonthlyTab::setMonth(const QDateTime& month) {
  // Both sides are month starts, so the comparison is by whole months and a month to come falls
  // back to the current one.
  month_ = std::min(monthStart(month), thisMonth());
  watchMonth();
}

void AttendanceMonthlyTab::watchMonth() {
  // The new month's query starts before the old one lets go.
  Subscription next = container_.listen(attendanceRangeProvider(monthPeriod(month_)),
                                        [this](const AsyncValue<std::vector<StaffAttendanceData>>&) { rebuild(); });
  rowsWatch_ = std::move(next);
  // Draws at once, so the header names the new month while its rows may still be loading.
  rebuild();
}

void AttendanceMonthlyTab::rebuild() {
  header()->setLabel(attendanceMonthText(month_));
  header()->setNextEnabled(month_ < thisMonth());
  QVBoxLayout* content = freshBody();

  const AsyncValue<std::vector<StaffUser>>& staffList = container_.read(staffUsersProvider);
  const AsyncValue<std::vector<StaffAttendanceData>>& monthRows =
      container_.read(attendanceRangeProvider(monthPeriod(month_)));
  if (!staffList.hasValue() || !monthRows.hasValue()) {
    // Half-loaded data would give an incomplete register, so the export waits until both values
    // are there.
    export_->setEnabled(false);
    return showLoading(content);
  }
  const std::vector<StaffAttendanceData>& rows = *monthRows.value();
  const std::vector<StaffUser> shown = visibleStaff(*staffList.value(), rows);
  export_->setEnabled(!shown.empty());
  if (shown.empty()) {
    content->addWidget(emptyStaffNote(openStaff_, body()));
    return;
  }
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  // All summaries are worked out before the first card is added, because the note with the total
  // stands above the cards.
  std::vector<StaffMonthSummary> summaries;
  Money total;
  for (const StaffUser& member : shown) {
    summaries.push_back(summarizeMonth(member, month_, rows));
    // The sum is kept as Money and turned into rupees only for the text.
    total += summaries.back().pay;
  }
  auto* note = new QLabel(QStringLiteral("Estimated pay ") + money.format(total.rupees()) +
                              QStringLiteral(". Monthly salary is cut for absent days (half for half days); leave and "
                                             "unmarked days are paid. Daily wages are paid for present days."),
                          body());
  note->setObjectName(QStringLiteral("monthPayNote"));
  note->setWordWrap(true);
  setTextStyle(note, TextStyle::bodySmall);
  content->addWidget(note);
  for (const StaffMonthSummary& summary : summaries) {
    auto* card = new Card(body());
    auto* inside = new QVBoxLayout(card);
    // No margins, so the button fills the card and a press at its edge counts too.
    inside->setContentsMargins(0, 0, 0, 0);
    QPushButton* open = monthCard(summary, money, card);
    inside->addWidget(open);
    content->addWidget(card);
    // The id is copied because summaries is gone once rebuild() returns. month_ can be read at
    // press time, since setMonth() redraws the cards whenever it changes.
    connect(open, &QPushButton::clicked, this, [this, id = summary.staff.id] {
      spawn(showStaffMonthDialog(QPointer<QWidget>(this), &container_, id, month_));
    });
  }
}

Task<void> AttendanceMonthlyTab::exportRegister(QPointer<AttendanceMonthlyTab> self, ProviderContainer* container) {
  // One copy serves the query, the register and the file name, so the three agree on the month.
  const QDateTime month = self->month_;
  const std::vector<StaffAttendanceData> rows =
      container->read(attendanceRangeProvider(monthPeriod(month))).valueOr({});
  const std::vector<StaffUser> shown = visibleStaff(staffListOrEmpty(container->read(staffUsersProvider)), rows);
  // The button is disabled when nobody is shown; this also covers a list that became empty since,
  // so no file without members is offered.
  if (shown.empty()) co_return;
  const QString csv = attendanceRegisterCsv(month, shown, rows);
  // The C locale keeps the digits plain on any system. March 2025 gives "attendance_2025_03.csv",
  // and the year-first, zero-padded form sorts by month.
  const QString fileName = QStringLiteral("attendance_") +
                           QLocale::c().toString(month.date(), QStringLiteral("yyyy_MM")) + QStringLiteral(".csv");
  try {
    // The tab is passed as a guarded pointer, and nothing after this wait touches it, so it may
    // close while the file is being saved.
    co_await container->read(exportFileSaverProvider)
        ->saveText(csv, QPointer<QWidget>(self.data()), QStringLiteral("Save attendance register"), fileName);
  } catch (...) {
    // The message takes no widget from this tab, so a failure is reported even if the tab has
    // gone.
    showAppSnackBar(QStringLiteral("Export failed: ") + errorText(std::current_exception()), kSnackBarError);
  }
}

}  // namespace morvado
