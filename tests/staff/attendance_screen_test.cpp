// The attendance screen clicked and typed on over a real database file with a
// fake clock (Tuesday 15 December 2026, 10:00): clocking with a PIN, the daily
// tab's marks, the month's pay, the register file and paying a salary.
#include "core/database/generated/expenses_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/attendance_register_csv.h"
#include "features/staff/data/attendance_repository.h"
#include "features/staff/data/salary_payment.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/presentation/attendance_daily_tab.h"
#include "features/staff/presentation/attendance_edit_dialog.h"
#include "features/staff/presentation/attendance_monthly_tab.h"
#include "features/staff/presentation/attendance_parts.h"
#include "features/staff/presentation/attendance_screen.h"
#include "features/staff/presentation/clock_in_out_dialog.h"
#include "features/staff/presentation/salary_payment_dialog.h"
#include "features/staff/presentation/staff_month_dialog.h"
#include "staff/staff_fixture.h"
#include "support/money_values.h"
#include "support/qt_print.h"
#include "support/scripted_save_dialog.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::showsText;
using testing::visibleButton;
using testing::visibleDialog;
using testing::visibleTexts;

// The screen's "today". It lies mid-month, so December has days past and days to come, and
// yesterday is in the same month.
const QDate kToday(2026, 12, 15);

// A local time on the given day, midnight when no hour is given. That midnight form is what the
// tests hand to the repository to name a day.
QDateTime on(QDate day, int hour = 0, int minute = 0) { return QDateTime(day, QTime(hour, minute)); }

// Fixture for both tabs of the screen. The folder, clock and save dialog come before the container
// because its initialiser reads them. The host comes after it, so the host and its child screen
// are destroyed while the container still exists.
class AttendanceScreenTest : public ::testing::Test {
 protected:
  AttendanceScreenTest()
      : container([this] {
          std::vector<ProviderOverride> overrides = testing::staffOverrides(folder, clock);
          // The export asks this scripted dialog for a path, so no real file dialog opens and the
          // test can read back what was asked.
          overrides.push_back(saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(saveDialog)));
          return overrides;
        }()) {
    // Set before the preferences load and before a screen exists, so what is built later starts on
    // the same day and hour.
    clock->setNow(on(kToday, 10));
    await(container.read(preferencesProvider)->load());
    await(container.notifier(currencyProvider)->setCurrency(QStringLiteral("₹")));
    host.resize(1000, 760);
    SnackBarMessenger::install(&host, clock);
  }
  // A last query is awaited while the members are still alive; the container and the folder go
  // after this body.
  ~AttendanceScreenTest() override { await(db()->select(db()->staffAttendance()).get()); }

  std::shared_ptr<AppDatabase> db() { return container.read(appDatabaseProvider); }
  std::shared_ptr<AttendanceRepository> attendance() { return container.read(attendanceRepositoryProvider); }
  std::int64_t add(NewStaffMember member) { return await(container.read(staffRepositoryProvider)->add(member)); }
  std::vector<StaffAttendanceData> rows() { return await(db()->select(db()->staffAttendance()).get()); }
  // Empty when the member has no record for that day, which is how a cleared or unmarked day is
  // told from a marked one.
  std::optional<StaffAttendanceData> row(std::int64_t member, QDate day) {
    return await(attendance()->forDay(member, on(day)));
  }

  // Builds a screen as a child of the host, which owns it. An earlier screen is not removed, so a
  // test calls this once. The callback stands in for opening the staff page and merely counts the
  // requests.
  AttendanceScreen* showScreen() {
    screen = new AttendanceScreen(container, [this] { ++staffOpened; }, &host);
    screen->resize(host.size());
    host.show();
    return screen;
  }
  // The member's card on the shown tab, or none.
  QWidget* card(const QString& objectName, const QString& member) const {
    // Cards share an object name and are told apart by their accessible name, the member's. The
    // visibility check skips cards on the tab that is not showing.
    for (QWidget* widget : screen->findChildren<QWidget*>(objectName)) {
      if (widget->isVisible() && widget->accessibleName() == member) return widget;
    }
    return nullptr;
  }
  QWidget* dailyCard(const QString& member) const { return card(QStringLiteral("dailyStaffCard"), member); }
  // The card's line of facts, or an empty string while there is no card. Cards can be replaced
  // when the data changes, so this looks the card up on each call and can be polled.
  QString dailyFacts(const QString& member) const {
    QWidget* found = dailyCard(member);
    return found ? visibleTexts(found, QStringLiteral("dailyStaffFacts")).value(0) : QString();
  }
  // Returns a list and not one text, so that two chips checked at once would fail a comparison.
  // The cast relies on the status chips being push buttons.
  QStringList checkedChips(const QString& member) const {
    QStringList checked;
    if (QWidget* found = dailyCard(member)) {
      for (QWidget* chip : found->findChildren<QWidget*>(QStringLiteral("attendanceStatusChip"))) {
        auto* button = static_cast<QPushButton*>(chip);
        if (button->isChecked()) checked << button->text();
      }
    }
    return checked;
  }
  // Reads the actions straight from the button's menu without opening it. The card must have that
  // button once it is found.
  QStringList menuEntries(const QString& member) const {
    QStringList entries;
    if (QWidget* found = dailyCard(member)) {
      auto* more = found->findChild<QToolButton*>(QStringLiteral("dayActionsButton"));
      for (QAction* action : more->menu()->actions()) entries << action->text();
    }
    return entries;
  }
  // Triggers the action without popping up the menu, which would wait for a user. An entry that is
  // not there triggers nothing, so the caller has to wait for the effect to know that it happened.
  // The assertion leaves this helper alone, not the test.
  void chooseFromMenu(const QString& member, const QString& entry) {
    ASSERT_TRUE(dailyCard(member));
    auto* more = dailyCard(member)->findChild<QToolButton*>(QStringLiteral("dayActionsButton"));
    for (QAction* action : more->menu()->actions()) {
      if (action->text() == entry) action->trigger();
    }
  }
  QString snackBar() const {
    const SnackBar* bar = scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
    return bar ? bar->message() : QString();
  }
  // Clicks the middle of the second tab as a user would and checks that the monthly tab came up.
  // It returns nothing because a fatal assertion needs a void function.
  void showMonthlyTab() {
    QTabBar* bar = screen->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(screen->tabs()->currentWidget(), screen->monthlyTab());
  }
  // Gives null when the dialog does not appear in time. As the function returns a value it can
  // only record a failure, so callers check the pointer before using it.
  ClockInOutDialog* openClockDialog() {
    screen->clockButton()->click();
    ClockInOutDialog* dialog = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] { return (dialog = visibleDialog<ClockInOutDialog>()) != nullptr; }));
    return dialog;
  }
  // Types the PIN, presses the button and waits until the dialog closed or says why not.
  void clockWith(const QString& pin) {
    // A fresh dialog is opened for each PIN. The helper ends on success and on refusal alike, so
    // the caller must look at which of the two it got.
    ClockInOutDialog* dialog = openClockDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->pinField(), pin);
    dialog->submitButton()->click();
    ASSERT_EVENTUALLY(!visibleDialog<ClockInOutDialog>() || !dialog->errorText().isEmpty());
  }

  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  std::shared_ptr<testing::ScriptedSaveDialog> saveDialog = std::make_shared<testing::ScriptedSaveDialog>();
  ProviderContainer container;
  QWidget host;
  AttendanceScreen* screen = nullptr;
  int staffOpened = 0;
};

TEST_F(AttendanceScreenTest, AStaffPinClocksInAndOutThroughTheThrottle) {
  const std::int64_t asha = add({.name = QStringLiteral("Asha"), .pin = QStringLiteral("4821")});
  showScreen();
  ASSERT_EVENTUALLY(dailyCard(QStringLiteral("Asha")) != nullptr);

  ClockInOutDialog* dialog = openClockDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->pinField()->echoMode(), QLineEdit::Password);
  // Keys go in one by one: the letter and the space are dropped, and 4, 8 and 2 remain. Three
  // digits are one short of the least allowed, so Enter reports an error and the dialog stays
  // open.
  QTest::keyClicks(dialog->pinField(), QStringLiteral("4a8 2"));
  EXPECT_EQ(dialog->pinField()->text(), QStringLiteral("482")) << "letters and spaces do not go in";
  QTest::keyClick(dialog->pinField(), Qt::Key_Return);
  EXPECT_EQ(dialog->errorText(), QStringLiteral("PIN must be 4–6 digits"));
  // Added to the 482 already there, 1, 5 and 6 fill the field to six digits and the 7 is refused.
  QTest::keyClicks(dialog->pinField(), QStringLiteral("1567"));
  EXPECT_EQ(dialog->pinField()->text(), QStringLiteral("482156")) << "a seventh digit does not go in";
  dialog->pinField()->clear();
  QTest::keyClicks(dialog->pinField(), QStringLiteral("4821"));
  QTest::keyClick(dialog->pinField(), Qt::Key_Return);
  // Clocking toggles between in and out, so if this second Enter got through it would clock Asha
  // out at once. The single row with an empty clock-out below shows that it did not.
  QTest::keyClick(dialog->pinField(), Qt::Key_Return);  // a second Enter while the first runs
  ASSERT_EVENTUALLY(!visibleDialog<ClockInOutDialog>());
  ASSERT_EVENTUALLY_EQ(snackBar(), QStringLiteral("Asha clocked in at 10:00 AM"));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].clockIn, on(kToday, 10));
  EXPECT_EQ(rows()[0].clockOut, std::nullopt) << "clocked once";
  // The card changes by itself after the clocking, and its quick button now offers the opposite
  // step.
  ASSERT_EVENTUALLY_EQ(dailyFacts(QStringLiteral("Asha")), QStringLiteral("In 10:00 AM · working now"));
  EXPECT_EQ(dailyCard(QStringLiteral("Asha"))->findChild<QToolButton*>(QStringLiteral("clockNowButton"))->toolTip(),
            QStringLiteral("Clock out now"));

  // 10:00 plus eight hours is 18:00. The same PIN now clocks out, since the day's record has a
  // clock-in and no clock-out.
  clock->advance(8h);
  clockWith(QStringLiteral("4821"));
  ASSERT_EVENTUALLY_EQ(snackBar(), QStringLiteral("Asha clocked out at 06:00 PM"));
  EXPECT_EQ(row(asha, kToday)->clockOut, on(kToday, 18));

  // Three wrong PINs, then even the right one waits for the throttle.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // No member has this PIN. The dialog is cancelled and opened again between attempts, so the
    // count of wrong ones must outlive a single dialog.
    clockWith(QStringLiteral("1111"));
    ClockInOutDialog* open = visibleDialog<ClockInOutDialog>();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->errorText(), attempt < 3 ? QStringLiteral("Wrong PIN")
                                             : QStringLiteral("Too many wrong PINs. Try again in 5 s."));
    // A refused PIN empties the field and frees the button, so the next try starts clean in the
    // same dialog.
    EXPECT_TRUE(open->pinField()->text().isEmpty());
    EXPECT_TRUE(open->submitButton()->isEnabled());
    visibleButton(open, QStringLiteral("Cancel"))->click();
    ASSERT_EVENTUALLY(!visibleDialog<ClockInOutDialog>());
  }
  // The fake clock has not moved since the third wrong PIN, so the full five seconds are still to
  // run and the right PIN is not let through.
  clockWith(QStringLiteral("4821"));
  ASSERT_TRUE(visibleDialog<ClockInOutDialog>());
  EXPECT_EQ(visibleDialog<ClockInOutDialog>()->errorText(), QStringLiteral("Too many wrong PINs. Try again in 5 s."));
  EXPECT_EQ(row(asha, kToday)->clockOut, on(kToday, 18)) << "nothing clocked while the throttle holds";
  visibleButton(visibleDialog<ClockInOutDialog>(), QStringLiteral("Cancel"))->click();
  ASSERT_EVENTUALLY(!visibleDialog<ClockInOutDialog>());
  // Exactly the announced wait is enough. After an in and an out, the next clocking is an in
  // again; 18:00:05 reads as 06:00 PM.
  clock->advance(5s);
  clockWith(QStringLiteral("4821"));
  ASSERT_EVENTUALLY_EQ(snackBar(), QStringLiteral("Asha clocked in at 06:00 PM"));
}

TEST_F(AttendanceScreenTest, TheDailyTabMarksClearsAndEditsTheDay) {
  const std::int64_t asha = add({.name = QStringLiteral("Asha"), .designation = QStringLiteral("Cook")});
  const std::int64_t meena = add({.name = QStringLiteral("Meena")});
  const std::int64_t ravi = add({.name = QStringLiteral("Ravi")});
  const std::int64_t gone = add({.name = QStringLiteral("Gopal")});
  // Gopal is switched off but has a record for yesterday. That gives a member who must appear on
  // the 14th and be missing on the 15th.
  await(container.read(staffRepositoryProvider)->update(gone, {.isActive = false}));
  await(attendance()->setStatus(gone, on(kToday.addDays(-1)), AttendanceStatus::present));
  await(attendance()->setStatus(ravi, on(kToday), AttendanceStatus::leave));
  AttendanceDailyTab* tab = showScreen()->dailyTab();
  ASSERT_EVENTUALLY(dailyCard(QStringLiteral("Ravi")) != nullptr);

  EXPECT_EQ(tab->header()->label(), QStringLiteral("Today · Tue, 15 Dec 2026"));
  EXPECT_FALSE(tab->header()->nextButton()->isEnabled());
  // Gopal is in none of the counts: Ravi is on leave, and Asha and Meena make up the two not
  // marked.
  EXPECT_EQ(visibleTexts(tab, QStringLiteral("attendanceCountChip")),
            (QStringList{"Present 0", "Half day 0", "Leave 1", "Absent 0", "Not marked 2"}));
  EXPECT_EQ(dailyCard(QStringLiteral("Gopal")), nullptr) << "deactivated, no row today";
  EXPECT_EQ(dailyFacts(QStringLiteral("Asha")), QStringLiteral("Cook • Not marked"));
  EXPECT_EQ(checkedChips(QStringLiteral("Ravi")), QStringList{"Leave"});
  // "Clear" joins the menu once the day has a record; Asha has none yet.
  EXPECT_EQ(menuEntries(QStringLiteral("Asha")), QStringList{"Edit times / note"}) << "nothing to clear";

  tab->header()->previousButton()->click();
  ASSERT_EVENTUALLY(dailyCard(QStringLiteral("Gopal")) != nullptr);
  EXPECT_EQ(tab->header()->label(), QStringLiteral("Mon, 14 Dec 2026"));
  // The search takes in hidden buttons too, so it shows that past days have no clock button at
  // all, not just one out of sight.
  EXPECT_TRUE(tab->findChildren<QToolButton*>(QStringLiteral("clockNowButton")).isEmpty()) << "only today clocks";
  tab->header()->nextButton()->click();
  ASSERT_EVENTUALLY(visibleButton(tab, QStringLiteral("Mark rest present")) != nullptr);
  EXPECT_EQ(dailyCard(QStringLiteral("Gopal")), nullptr);
  EXPECT_TRUE(tab->header()->label().startsWith(QStringLiteral("Today · ")));

  visibleButton(tab, QStringLiteral("Mark rest present"))->click();
  // Asha and Meena become present while Ravi keeps his leave. The "Not marked" chip goes when its
  // count reaches zero, unlike the others, which stay at 0.
  ASSERT_EVENTUALLY_EQ(visibleTexts(tab, QStringLiteral("attendanceCountChip")),
                       (QStringList{"Present 2", "Half day 0", "Leave 1", "Absent 0"}));
  EXPECT_EQ(visibleButton(tab, QStringLiteral("Mark rest present")), nullptr);
  EXPECT_EQ(row(asha, kToday)->status, QStringLiteral("present"));
  EXPECT_EQ(dailyFacts(QStringLiteral("Meena")), QStringLiteral("Not marked")) << "present, without times";

  // Choosing another chip replaces the status: "Absent" ends up as the one checked, and the stored
  // row changes from present.
  visibleButton(dailyCard(QStringLiteral("Meena")), QStringLiteral("Absent"))->click();
  ASSERT_EVENTUALLY_EQ(checkedChips(QStringLiteral("Meena")), QStringList{"Absent"});
  EXPECT_EQ(row(meena, kToday)->status, QStringLiteral("absent"));

  // Clearing deletes the day's record instead of blanking its status, so the card falls back to
  // "Not marked" and loses the "Clear" entry.
  chooseFromMenu(QStringLiteral("Ravi"), QStringLiteral("Clear"));
  ASSERT_EVENTUALLY(!row(ravi, kToday).has_value());
  // The card is looked up again before its chips are read. Without that check, a card missing
  // during a refresh would give an empty list and pass for a cleared one.
  ASSERT_EVENTUALLY(dailyCard(QStringLiteral("Ravi")) && checkedChips(QStringLiteral("Ravi")).isEmpty());
  EXPECT_EQ(dailyFacts(QStringLiteral("Ravi")), QStringLiteral("Not marked"));
  EXPECT_EQ(menuEntries(QStringLiteral("Ravi")), QStringList{"Edit times / note"});

  // 22:00 to 06:00 is an overnight stretch: the clock-out lands on the next day.
  chooseFromMenu(QStringLiteral("Asha"), QStringLiteral("Edit times / note"));
  AttendanceEditDialog* edit = nullptr;
  ASSERT_EVENTUALLY((edit = visibleDialog<AttendanceEditDialog>()) != nullptr);
  EXPECT_EQ(edit->windowTitle(), QStringLiteral("Asha · 15 Dec"));
  // Sets a time through the picker window as a user would, then waits until the field holds it.
  // Saving before that could store the old time.
  const auto pickTime = [](AttendanceTimeField* field, QTime time) {
    field->pickButton()->click();
    QWidget* picker = nullptr;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return (picker = testing::visibleWindow(QStringLiteral("timePickerDialog"))) != nullptr; }));
    picker->findChild<QTimeEdit*>()->setTime(time);
    visibleButton(picker, QStringLiteral("OK"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return field->time() == time; }));
  };
  pickTime(edit->clockInField(), QTime(22, 0));
  pickTime(edit->clockOutField(), QTime(6, 0));
  QTest::keyClicks(edit->noteField(), QStringLiteral("  night shift  "));
  edit->saveButton()->click();
  ASSERT_EVENTUALLY(!visibleDialog<AttendanceEditDialog>());
  // The record stays with the day the stretch began, though it ends on the 16th. The note loses
  // its outer spaces, and the status is still the one marked earlier.
  const std::optional<StaffAttendanceData> night = row(asha, kToday);
  ASSERT_TRUE(night);
  EXPECT_EQ(night->clockIn, on(kToday, 22));
  EXPECT_EQ(night->clockOut, on(kToday.addDays(1), 6));
  EXPECT_EQ(night->note, QStringLiteral("night shift"));
  EXPECT_EQ(night->status, QStringLiteral("present"));
  // From 22:00 to 06:00 across midnight makes eight hours. With times present, the facts list them
  // in place of "Not marked", between the designation and the note.
  ASSERT_EVENTUALLY_EQ(dailyFacts(QStringLiteral("Asha")),
                       QStringLiteral("Cook • In 10:00 PM · Out 06:00 AM · 8h 00m · night shift"));
}

TEST_F(AttendanceScreenTest, WithoutStaffBothTabsOfferToAddStaff) {
  showScreen();
  ASSERT_EVENTUALLY(visibleButton(screen->dailyTab(), QStringLiteral("Add staff")) != nullptr);
  EXPECT_TRUE(showsText(screen->dailyTab(), QStringLiteral("No staff yet. Add staff to start tracking attendance.")));
  visibleButton(screen->dailyTab(), QStringLiteral("Add staff"))->click();
  // The button on the empty tab and the one for managing staff further down go through the same
  // callback, so the count rises from 1 to 2.
  EXPECT_EQ(staffOpened, 1);
  showMonthlyTab();
  ASSERT_EVENTUALLY(visibleButton(screen->monthlyTab(), QStringLiteral("Add staff")) != nullptr);
  // With no members there would be no records to write, so the export is off.
  EXPECT_FALSE(screen->monthlyTab()->exportButton()->isEnabled());
  screen->manageStaffButton()->click();
  EXPECT_EQ(staffOpened, 2);
}

// Asha: 30,000 a month, 2 absent days and a half day of 4h 30m in a 31-day month. Ravi: 500 a day,
// 10 present and 2 half days. "=Cook, Sr": a formula-like name, no salary.
class MonthlyAttendanceTest : public AttendanceScreenTest {
 protected:
  // Runs after the base constructor, so the clock already stands at 15 December and the container
  // can be used. The records are in place before a test builds its screen.
  MonthlyAttendanceTest() {
    // No salary type is given, and the register further down shows the default as a monthly
    // salary.
    asha = add({.name = QStringLiteral("Asha"), .salaryAmount = rs("30000")});
    ravi = add({.name = QStringLiteral("Ravi"), .salaryType = SalaryType::daily, .salaryAmount = rs("500")});
    cook = add({.name = QStringLiteral("=Cook, Sr"), .designation = QStringLiteral("Kitchen, night")});
    const QDate first(2026, 12, 1);
    await(attendance()->setStatus(asha, on(first), AttendanceStatus::absent));
    await(attendance()->setStatus(asha, on(first.addDays(1)), AttendanceStatus::absent));
    // Nine to half past one gives the 4h 30m. This is the one record of the three members with
    // times, so the others show no hours.
    await(attendance()->save(asha, on(first.addDays(2)), AttendanceStatus::halfDay, on(first.addDays(2), 9),
                             on(first.addDays(2), 13, 30), std::nullopt));
    // Days 0 to 9 become 1 to 10 December as present, and days 10 and 11 become the 11th and 12th
    // as half days.
    for (int day = 0; day < 12; ++day) {
      await(attendance()->setStatus(ravi, on(first.addDays(day)),
                                    day < 10 ? AttendanceStatus::present : AttendanceStatus::halfDay));
    }
  }

  // Joins the card's facts and its pay with a bar so that one comparison covers both. It is empty
  // while the card is missing, which lets a test poll it after changing the month.
  QString monthFacts(const QString& member) const {
    QWidget* found = card(QStringLiteral("monthStaffCard"), member);
    if (!found) return {};
    return visibleTexts(found, QStringLiteral("monthStaffFacts")).value(0) + QStringLiteral(" | ") +
           visibleTexts(found, QStringLiteral("monthStaffPay")).value(0);
  }
  // The card must already be showing: it is clicked without a null check, so callers wait for it
  // first. The cast relies on the month cards being buttons. Returns null when the dialog does not
  // come up in time.
  StaffMonthDialog* openMonthOf(const QString& member) {
    static_cast<QAbstractButton*>(card(QStringLiteral("monthStaffCard"), member))->click();
    StaffMonthDialog* dialog = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] { return (dialog = visibleDialog<StaffMonthDialog>()) != nullptr; }));
    return dialog;
  }

  std::int64_t asha = 0;
  std::int64_t ravi = 0;
  std::int64_t cook = 0;
};

TEST_F(MonthlyAttendanceTest, TheMonthShowsEachPayAndTheRegisterFileHoldsIt) {
  showScreen();
  showMonthlyTab();
  AttendanceMonthlyTab* tab = screen->monthlyTab();
  ASSERT_EVENTUALLY(card(QStringLiteral("monthStaffCard"), QStringLiteral("Asha")) != nullptr);
  EXPECT_EQ(tab->header()->label(), QStringLiteral("December 2026"));
  EXPECT_FALSE(tab->header()->nextButton()->isEnabled());
  // One day of 30000 in a 31-day month is 967.74. Two absences and a half day cut 2.5 days, or
  // 2419.35, which leaves 27580.65. Days without a mark cut nothing.
  EXPECT_EQ(monthFacts(QStringLiteral("Asha")), QStringLiteral("P 0 · H 1 · L 0 · A 2 · 4h 30m | ₹27580.65"));
  // A daily wage is built up, not cut down: 10 × 500 + 2 × 250 = 5500.
  EXPECT_EQ(monthFacts(QStringLiteral("Ravi")), QStringLiteral("P 10 · H 2 · L 0 · A 0 | ₹5500.00"));
  EXPECT_EQ(monthFacts(QStringLiteral("=Cook, Sr")), QStringLiteral("P 0 · H 0 · L 0 · A 0 | ₹0.00"));
  ASSERT_EQ(visibleTexts(tab, QStringLiteral("monthPayNote")).size(), 1);
  // 27580.65 + 5500.00 = 33080.65; the member without a salary adds nothing.
  EXPECT_TRUE(visibleTexts(tab, QStringLiteral("monthPayNote"))[0].startsWith(
      QStringLiteral("Estimated pay ₹33080.65. Monthly salary is cut for absent days")));

  // The scripted answer has no extension, and the file is expected under the same name with ".csv"
  // added.
  saveDialog->answer = folder.path() + QStringLiteral("/register");
  ASSERT_TRUE(tab->exportButton()->isEnabled());
  tab->exportButton()->click();
  QFile file(folder.path() + QStringLiteral("/register.csv"));
  ASSERT_EVENTUALLY(file.exists());
  EXPECT_EQ(saveDialog->asked, 1);
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save attendance register"));
  EXPECT_EQ(saveDialog->askedName, QStringLiteral("attendance_2026_12.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // Records end with a carriage return and line feed, except the last. A closing line break would
  // give a fifth, empty piece here.
  ASSERT_EQ(lines.size(), 4) << "a header and a record per member, nothing after the last";
  QStringList header{"Name", "Designation"};
  for (int day = 1; day <= 31; ++day) header << QString::number(day);
  header << "Present" << "Half days" << "Leave" << "Absent" << "Hours" << "Pay type" << "Rate" << "Est. pay";
  EXPECT_EQ(lines[0], header.join(u','));
  // Builds an expected record from the days that have a mark and fills the rest up to 31 with
  // empty cells, so each record has as many cells as the header.
  const auto record = [](const QString& who, const QStringList& days, const QString& totals) {
    QStringList cells = days;
    while (cells.size() < 31) cells << QString();
    return who + u',' + cells.join(u',') + u',' + totals;
  };
  // The apostrophe in front makes a spreadsheet take the name as text, and the comma inside each
  // of the two cells calls for quotes. This member was added last and comes first, so the records
  // do not follow the order of adding.
  EXPECT_EQ(lines[1], record(QStringLiteral("\"'=Cook, Sr\",\"Kitchen, night\""), {},
                             QStringLiteral("0,0,0,0,0.00,Monthly salary,0.00,0.00")))
      << "the name is guarded against formulas and quoted for its comma";
  // The half day's 4h 30m is written as 4.50, in hundredths of an hour and not in minutes. The
  // cell after the name is Asha's empty designation.
  EXPECT_EQ(lines[2], record(QStringLiteral("Asha,"), {"A", "A", "H"},
                             QStringLiteral("0,1,0,2,4.50,Monthly salary,30000.00,27580.65")));
  EXPECT_EQ(lines[3], record(QStringLiteral("Ravi,"), {"P", "P", "P", "P", "P", "P", "P", "P", "P", "P", "H", "H"},
                             QStringLiteral("10,2,0,0,0.00,Daily wage,500.00,5500.00")));

  StaffMonthDialog* month = openMonthOf(QStringLiteral("=Cook, Sr"));
  ASSERT_TRUE(month);
  // The dialog spells out zero hours, while the card leaves them off. With no rate to show in
  // brackets, the pay line carries a hint instead.
  EXPECT_EQ(visibleTexts(month, QStringLiteral("monthDialogSubtitle")),
            QStringList{"P 0 · H 0 · L 0 · A 0 · 0h 00m\nEst. pay ₹0.00 — set salary in Staff"});
  // The current month stops at today, so days still to come have no line to click.
  EXPECT_EQ(month->findChildren<QPushButton*>(QStringLiteral("monthDayLine")).size(), 15) << "1 to 15 December";
  month->salaryButton()->click();
  SalaryPaymentDialog* pay = nullptr;
  ASSERT_EVENTUALLY((pay = visibleDialog<SalaryPaymentDialog>()) != nullptr);
  EXPECT_TRUE(pay->amountField()->text().isEmpty()) << "no pay to start from";
  // The payment dialog is dismissed first and the month dialog under it second; neither has saved
  // anything.
  pay->reject();
  month->reject();

  tab->header()->previousButton()->click();
  // November has no records at all, and a monthly salary still comes out whole: only absences and
  // half days cut it, not unmarked days.
  ASSERT_EVENTUALLY_EQ(monthFacts(QStringLiteral("Asha")), QStringLiteral("P 0 · H 0 · L 0 · A 0 | ₹30000.00"));
  EXPECT_EQ(tab->header()->label(), QStringLiteral("November 2026"));
  EXPECT_TRUE(tab->header()->nextButton()->isEnabled());
}

TEST_F(MonthlyAttendanceTest, ASalaryIsRecordedOnceAsAnExpenseOfTheOpenShift) {
  // Opened before the payment, so that the expense has a shift to belong to; its id is compared
  // below.
  const std::int64_t shift = await(container.read(shiftServiceProvider)->open(std::nullopt, 500));
  showScreen();
  showMonthlyTab();
  ASSERT_EVENTUALLY(card(QStringLiteral("monthStaffCard"), QStringLiteral("Asha")) != nullptr);
  StaffMonthDialog* month = openMonthOf(QStringLiteral("Asha"));
  ASSERT_TRUE(month);
  EXPECT_EQ(visibleTexts(month, QStringLiteral("monthDialogTitle")), QStringList{"Asha · December 2026"});
  EXPECT_EQ(visibleTexts(month, QStringLiteral("monthDialogSubtitle")),
            QStringList{"P 0 · H 1 · L 0 · A 2 · 4h 30m\nEst. pay ₹27580.65 (₹30000.00/month)"});

  month->salaryButton()->click();
  SalaryPaymentDialog* pay = nullptr;
  ASSERT_EVENTUALLY((pay = visibleDialog<SalaryPaymentDialog>()) != nullptr);
  EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Asha"));
  EXPECT_EQ(pay->amountField()->text(), QStringLiteral("27580.65"));
  EXPECT_EQ(pay->methodChoice()->currentText(), QStringLiteral("Cash"));
  // An empty text, a lone point, two points and zero are refused alike, and the dialog stays open
  // for the next. Setting the text directly skips the keystrokes, so the check made on saving is
  // what gets tested.
  for (const char* typed : {"", ".", "1.2.3", "0"}) {
    pay->amountField()->setText(QString::fromLatin1(typed));
    pay->saveButton()->click();
    EXPECT_EQ(pay->errorText(), QStringLiteral("Enter an amount")) << typed;
  }
  pay->amountField()->clear();
  QTest::keyClicks(pay->amountField(), QStringLiteral("27580.65"));
  pay->methodChoice()->setCurrentText(QStringLiteral("Card"));
  pay->saveButton()->click();
  pay->saveButton()->click();  // a second press while the first saves
  ASSERT_EVENTUALLY(!visibleDialog<SalaryPaymentDialog>());
  ASSERT_EVENTUALLY_EQ(snackBar(), QStringLiteral("Salary for Asha added to expenses"));
  // Both presses are over once the dialog has closed and the message is up. One row then means
  // that the second press added nothing.
  std::vector<Expense> expenses = await(db()->select(db()->expenses()).get());
  ASSERT_EQ(expenses.size(), 1u);
  EXPECT_EQ(expenses[0].category, QStringLiteral("Salary"));
  EXPECT_EQ(expenses[0].description, QStringLiteral("Asha — December 2026"));
  EXPECT_EQ(expenses[0].paymentMode, QStringLiteral("Card"));
  // The column holds a floating-point number, so it is turned into money before comparing and a
  // tiny binary remainder does not matter.
  EXPECT_EQ(Money::fromRupees(expenses[0].amount), rs("27580.65"));
  EXPECT_EQ(expenses[0].shiftId, std::optional(shift));
  EXPECT_EQ(expenses[0].staffName, std::nullopt) << "no PIN login";
  EXPECT_FALSE(expenses[0].isRecurring);

  // The same payment twice at once writes one expense; a payment begun later is a new one.
  clock->advance(1s);
  // Both presses below share this one record, with the same time of asking. The clock moved on a
  // second beforehand, so that time differs from the payment saved through the dialog.
  const SalaryPayment again{.memberName = QStringLiteral("Asha"), .month = on(QDate(2026, 12, 1)),
                            .amount = rs("1000"), .paymentMode = QStringLiteral("Cash"), .askedAt = clock->now()};
  // Shared with both coroutines, so that one still running after a failed wait writes into a list
  // that exists.
  auto paid = std::make_shared<std::vector<bool>>();
  for (int press = 0; press < 2; ++press) {
    // Everything the coroutine needs comes in as parameters, because captures would be gone once
    // the temporary lambda is destroyed.
    spawn([](ProviderContainer* c, SalaryPayment payment, std::shared_ptr<std::vector<bool>> results) -> Task<void> {
      results->push_back(co_await c->read(salaryPaymentRecorderProvider)(payment));
    }(&container, again, paid));
  }
  ASSERT_EVENTUALLY(paid->size() == 2u);
  // Both calls answer, but one alone reports that it wrote. With the expense from the dialog, that
  // makes two rows.
  EXPECT_EQ(std::count(paid->begin(), paid->end(), true), 1);
  expenses = await(db()->select(db()->expenses()).get());
  EXPECT_EQ(expenses.size(), 2u);
}

TEST(AttendanceRegister, ThirtyDayMonthHoursInHundredthsAndEmptyDays) {
  const StaffUser member{.id = 1, .name = QStringLiteral("Asha"), .salaryAmount = 0};
  const QDate day(2026, 11, 4);
  // Three records for one member: a status the program does not know with 9:00 to 16:30, a present
  // day of 45 seconds, and one from the following month. The register is built from these values
  // directly, with no database.
  const std::vector<StaffAttendanceData> rows{
      {.id = 1, .staffId = 1, .date = on(day), .status = QStringLiteral("odd"), .clockIn = on(day, 9),
       .clockOut = on(day, 16, 30)},
      {.id = 2, .staffId = 1, .date = on(day.addDays(1)), .status = QStringLiteral("present"),
       .clockIn = on(day.addDays(1), 9), .clockOut = QDateTime(day.addDays(1), QTime(9, 0, 45))},
      {.id = 3, .staffId = 1, .date = on(QDate(2026, 12, 1)), .status = QStringLiteral("absent")}};
  // The first argument picks the month; the 4th does here just as well as the 1st.
  const QStringList lines = attendanceRegisterCsv(on(day), {member}, rows).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2);
  // Two cells for the member, thirty days and eight totals make forty. Splitting on plain commas
  // works because no cell here contains one.
  EXPECT_EQ(lines[0].split(u',').size(), 2 + 30 + 8);
  const QStringList cells = lines[1].split(u',');
  // Cell 2 is the 1st of the month, so the 4th and 5th are cells 5 and 6, the fourth and fifth of
  // the six taken.
  EXPECT_EQ(cells.mid(2, 6), (QStringList{"", "", "", "P", "P", ""})) << "an unknown status reads as present";
  // The totals start at cell 32, after 2 + 30 others. Both days count as present, and the hours
  // are the 7h 30m of the first alone.
  EXPECT_EQ(cells.mid(32), (QStringList{"2", "0", "0", "0", "7.50", "Monthly salary", "0.00", "0.00"}))
      << "45 seconds add no minute; the December row is not this month's";
}

}  // namespace
}  // namespace morvado
