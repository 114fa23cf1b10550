/*
 * Sets the two attendance tabs under a bar with the clock and staff buttons, and registers the
 * shots that show them with sample data. The screen keeps no attendance itself: it gives both tabs
 * the same container and openStaff, and they do the rest. Two of the shots build the screen and
 * hand back a task that seeds the database, while the staff month shot hands back one that seeds
 * first and then builds its dialog, inside a holder made beforehand.
 */
#include "features/staff/presentation/attendance_screen.h"

#include "core/database/batch.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/presentation/attendance_daily_tab.h"
#include "features/staff/presentation/attendance_monthly_tab.h"
#include "features/staff/presentation/clock_in_out_dialog.h"
#include "features/staff/presentation/staff_month_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

// The container is kept by reference and its address goes on to the clock dialog's task, so it
// must outlive both the screen and that task.
AttendanceScreen::AttendanceScreen(ProviderContainer& container, std::function<void()> openStaff, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("attendanceScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(8);
  const QColor primary = AppTheme::primaryOf(this);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 0, 8, 0);
  auto* title = new QLabel(QStringLiteral("Attendance"), this);
  setTextStyle(title, TextStyle::titleLarge);
  // The stretch on the title pushes the two buttons to the right edge.
  bar->addWidget(title, 1);
  clock_ = new QPushButton(QStringLiteral("Clock in / out"), this);
  clock_->setObjectName(QStringLiteral("attendanceClockButton"));
  setButtonKind(clock_, ButtonKind::text);
  clock_->setIcon(materialIcon(QStringLiteral("punch_clock"), 20, IconStyle::outlined, primary));
  bar->addWidget(clock_);
  manageStaff_ = new QToolButton(this);
  manageStaff_->setToolTip(QStringLiteral("Manage staff"));
  manageStaff_->setAccessibleName(manageStaff_->toolTip());
  manageStaff_->setAutoRaise(true);
  manageStaff_->setIcon(materialIcon(QStringLiteral("badge"), 22, IconStyle::outlined, primary));
  manageStaff_->setIconSize(QSize(22, 22));
  bar->addWidget(manageStaff_);
  column->addLayout(bar);

  tabs_ = new QTabWidget(this);
  tabs_->setDocumentMode(true);
  daily_ = new AttendanceDailyTab(container_, openStaff, tabs_);
  monthly_ = new AttendanceMonthlyTab(container_, openStaff, tabs_);
  // The order counts: kAttendanceMonthlyShot picks the monthly tab by index 1.
  tabs_->addTab(daily_, QStringLiteral("Daily"));
  tabs_->addTab(monthly_, QStringLiteral("Monthly"));
  column->addWidget(tabs_, 1);

  // The spawned task lives on after the click, so it gets a QPointer, which turns null if the
  // screen is destroyed meanwhile.
  connect(clock_, &QPushButton::clicked, this,
          [this] { spawn(showClockInOutDialog(QPointer<QWidget>(this), &container_)); });
  connect(manageStaff_, &QToolButton::clicked, this, [openStaff] { openStaff(); });
}

namespace {

// Three members over this month: one clocked in today, one on leave, one not yet marked.
Task<void> seedAttendanceShot(ProviderContainer* container) {
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  // Asha has to be added first, because showStaffMonthShot asks for her by the id 1.
  const std::int64_t asha = co_await staff->add({.name = QStringLiteral("Asha Verma"),
                                                  .pin = QStringLiteral("4821"),
                                                  .role = StaffUserRole::owner,
                                                  .designation = QStringLiteral("Manager"),
                                                  .salaryAmount = Money::fromPaise(3'000'000)});
  // Paid by the day, 60'000 paise being 600 rupees; Asha's 3'000'000 paise are 30,000 rupees.
  const std::int64_t ravi = co_await staff->add({.name = QStringLiteral("Ravi Kumar"),
                                                  .designation = QStringLiteral("Cook"),
                                                  .salaryType = SalaryType::daily,
                                                  .salaryAmount = Money::fromPaise(60'000)});
  co_await staff->add({.name = QStringLiteral("Meena S"), .designation = QStringLiteral("Helper")});
  // Today comes from the container's clock and not from the system, so a container with a fixed
  // clock gets the same days on every run.
  const QDateTime today = dayStart(container->read(clockProvider)->now());
  std::vector<StaffAttendanceCompanion> days;
  // Fills the days before today; today's rows follow after the loop. On the 10th that makes 9 days
  // and 18 rows, and on the 1st none at all.
  for (QDateTime day = monthStart(today); day < today; day = day.addDays(1)) {
    // In at 09:00 and out at 18:30, as 66600 seconds are 18.5 hours, so each full day counts 9h
    // 30m.
    days.push_back(StaffAttendanceCompanion::insert(
        asha, day, {.clockIn = std::optional(day.addSecs(9 * 3600)), .clockOut = std::optional(day.addSecs(66600))}));
    // Ravi has a status but no clock times. The 7th, 14th, 21st and 28th become half days, so a
    // month seeded past the 7th shows both kinds.
    days.push_back(StaffAttendanceCompanion::insert(
        ravi, day, {.status = storageOf(day.date().day() % 7 == 0 ? AttendanceStatus::halfDay : AttendanceStatus::present)}));
  }
  // In at 09:05 with no clock-out, which leaves her still clocked in.
  days.push_back(StaffAttendanceCompanion::insert(asha, today, {.clockIn = std::optional(today.addSecs(9 * 3600 + 300))}));
  days.push_back(StaffAttendanceCompanion::insert(
      ravi, today, {.status = storageOf(AttendanceStatus::leave), .note = std::optional(QStringLiteral("Family function"))}));
  const std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // The rows move into the lambda, which then owns them for as long as the batch runs.
  co_await database->batch([days = std::move(days)](Batch& batch) { batch.insertAll(tables::staffAttendance(), days); });
}

const ShotRegistration kAttendanceShot{"attendance", [](ProviderContainer& c, const ShotOptions&) {
                                         // The seeding lambda is handed back and not run here, so
                                         // it takes the container's address by value.
                                         ProviderContainer* container = &c;
                                         return ShotSubject{new AttendanceScreen(c, [] {}),
                                                            [container] { return seedAttendanceShot(container); }};
                                       }};

const ShotRegistration kAttendanceMonthlyShot{"attendance-monthly", [](ProviderContainer& c, const ShotOptions&) {
                                                auto* screen = new AttendanceScreen(c, [] {});
                                                screen->tabs()->setCurrentIndex(1);
                                                ProviderContainer* container = &c;
                                                return ShotSubject{screen,
                                                                   [container] { return seedAttendanceShot(container); }};
                                              }};

// Asha's month, opened over the seeded days.
Task<void> showStaffMonthShot(QPointer<QWidget> holder, ProviderContainer* container) {
  co_await seedAttendanceShot(container);
  // The holder may have been destroyed while the seeding was awaited.
  if (!holder) co_return;
  // The id 1 relies on seedAttendanceShot adding Asha before anyone else to an empty database.
  auto* month = new StaffMonthDialog(*container, 1, container->read(clockProvider)->now(), holder);
  // A QDialog is a window of its own by default; as a plain widget it can sit in the holder's
  // layout.
  month->setWindowFlags(Qt::Widget);
  holder->layout()->addWidget(month);
}

const ShotRegistration kStaffMonthShot{"staff-month", [](ProviderContainer& c, const ShotOptions&) {
                                         auto* holder = new QWidget;
                                         // The layout installs itself on the holder, and
                                         // showStaffMonthShot adds the dialog through
                                         // holder->layout(), which would be null without it.
                                         new QVBoxLayout(holder);
                                         return ShotSubject{holder, [holder = QPointer<QWidget>(holder), container = &c] {
                                                              return showStaffMonthShot(holder, container);
                                                            }};
                                       }};

}  // namespace

}  // namespace morvado
