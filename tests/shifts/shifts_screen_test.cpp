// The shifts screen clicked and typed on over a real database file with a fake
// clock (15 December 2026, 10:00): opening and closing a shift through its
// dialogs with the cash figures to the paisa, the history's differences, and
// who may close.
#include "core/database/app_database.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/database/generated/shifts_table.h"
#include "core/database/generated/supplier_payments_table.h"
#include "core/database/generated/suppliers_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "features/shifts/data/shift_service.h"
#include "features/shifts/presentation/close_shift_dialog.h"
#include "features/shifts/presentation/shift_summary_table.h"
#include "features/shifts/presentation/shifts_screen.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_settings.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/qt_print.h"
#include "support/temp_app_folder.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace morvado {
namespace {

using testing::await;
using testing::showsText;
using testing::visibleButton;
using testing::visibleTexts;
using testing::visibleWindow;

// Rows of the first visible summary table under the root. Hidden tables are passed over, and an
// empty list means that none is showing yet, so callers can poll until the figures arrive.
QStringList summaryRows(const QWidget* root) {
  for (ShiftSummaryTable* table : root->findChildren<ShiftSummaryTable*>()) {
    if (table->isVisible()) return table->rowTexts();
  }
  return {};
}

// Fixture that puts the screen in a shown host window. Member order matters: the container's
// initialiser reads the folder and the clock, so they come first. The host comes after the
// container and is destroyed before it, taking its child screen along while the container that the
// screen was given still exists.
class ShiftsScreenTest : public ::testing::Test {
 protected:
  ShiftsScreenTest()
      : container([this] {
          std::vector<ProviderOverride> overrides = folder.overrides();
          overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
          return overrides;
        }()) {
    // Preferences are loaded before the currency is set and before a screen is built. The currency
    // is fixed here because the expected texts below spell out its sign.
    await(container.read(preferencesProvider)->load());
    await(container.notifier(currencyProvider)->setCurrency(QStringLiteral("₹")));
    host.resize(1000, 900);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }
  ~ShiftsScreenTest() override { await(db()->select(db()->shifts()).get()); }

  std::shared_ptr<AppDatabase> db() { return container.read(appDatabaseProvider); }
  std::vector<Shift> shifts() { return await(db()->select(db()->shifts()).get()); }
  // Replaces the screen with a newly built one, so rows inserted straight into the database show
  // up in its figures. Pointers to the old screen's cards and buttons are dead after this call.
  // The first call deletes a null pointer, which does nothing.
  ShiftsScreen* showScreen() {
    delete screen;
    screen = new ShiftsScreen(container, &host);
    screen->resize(host.size());
    screen->show();
    return screen;
  }
  // Gives an empty string when no messenger is installed or no bar is showing, so a wait on the
  // text can start before the message appears.
  QString snackBar() const {
    const SnackBar* bar = scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
    return bar ? bar->message() : QString();
  }
  void bill(double total, const char* mode, std::int64_t shift, std::optional<QString> status = std::nullopt) {
    await(db()->insert(db()->bills(), BillsCompanion::insert(total, QString::fromLatin1(mode),
                                                             {.status = status, .shiftId = std::optional(shift)})));
  }
  // Inserts a shift that is already closed, without going through the service. Expected and
  // counted cash are set independently, which lets a test choose a difference down to fractions of
  // a paisa.
  std::int64_t closedShift(double expected, double counted, std::optional<QString> by) {
    const QDateTime opened = clock->now().addSecs(-7200);
    return await(db()->insert(db()->shifts(), ShiftsCompanion::insert({.openedAt = opened,
                                                                        .closedAt = std::optional(clock->now()),
                                                                        .openingCash = 1000,
                                                                        .expectedCash = std::optional(expected),
                                                                        .closingCash = std::optional(counted),
                                                                        .closedBy = std::move(by)})));
  }

  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  ProviderContainer container;
  QWidget host;
  ShiftsScreen* screen = nullptr;
};

TEST_F(ShiftsScreenTest, AShiftOpensAndClosesThroughItsDialogsWithTheCashToThePaisa) {
  showScreen();
  ASSERT_EVENTUALLY(showsText(screen->currentShiftCard(), QStringLiteral("No shift is open.")));
  EXPECT_TRUE(showsText(screen->historyCard(), QStringLiteral("No closed shifts yet")));
  visibleButton(screen, QStringLiteral("Open shift"))->click();
  QWidget* opening = nullptr;
  // The dialog shows up some time after the click, so the condition looks it up again on each try
  // and keeps the pointer once it is found.
  ASSERT_EVENTUALLY((opening = visibleWindow(QStringLiteral("openShiftDialog"))) != nullptr);
  auto* float_ = opening->findChild<QLineEdit*>(QStringLiteral("openingCashField"));
  // With the old text selected, typing replaces it instead of adding to it.
  float_->selectAll();
  QTest::keyClicks(float_, QStringLiteral("1500.50"));
  QTest::keyClick(float_, Qt::Key_Return);
  // The headline appears once the shift has been stored and the screen has heard of it, so the row
  // can be read right after this wait.
  ASSERT_EVENTUALLY_EQ(visibleTexts(screen, QStringLiteral("openShiftHeadline")),
                       QStringList{"Shift #1 open since 15 Dec, 10:00 AM"});
  const std::int64_t shift = shifts().at(0).id;
  EXPECT_EQ(shifts()[0].openingCash, 1500.5);

  bill(450.25, "Cash", shift);
  bill(1299.50, "Card", shift);
  bill(100, "Cash", shift, QStringLiteral("voided"));
  bill(220, "UPI", shift);
  // No payment mode is given, and the amount still lands under cash expenses: the default counts
  // as cash.
  await(db()->insert(db()->expenses(), ExpensesCompanion::insert(QStringLiteral("Tea"), 30.10,
                                                                  {.shiftId = std::optional(shift)})));
  // The clock stands still in this test, so this return and the supplier payment below bear the
  // same time as the opening. Both count, which shows that the window includes its first moment.
  await(db()->insert(db()->salesReturns(),
                     SalesReturnsCompanion::insert(15.15, {.returnDateTime = clock->now(), .paymentMode = QStringLiteral("Cash")})));
  const std::int64_t supplier = await(db()->insert(db()->suppliers(), SuppliersCompanion::insert(QStringLiteral("Agro"))));
  await(db()->insert(db()->supplierPayments(),
                     SupplierPaymentsCompanion::insert(supplier, 100, {.paymentMode = QStringLiteral("Cash"), .paidAt = clock->now()})));
  showScreen();  // the card reckons when it is built
  // Gross is 450.25 + 1299.50 + 220.00 = 1969.75, without the voided 100. The drawer takes cash
  // alone: 1500.50 + 450.25 − 30.10 − 15.15 − 100.00 = 1805.50. Modes are indented under the
  // gross, and the voided count shares the row of the bill count.
  const QStringList open{"Bills: 3 = Voided: 1",
                         "Gross sales = ₹1969.75",
                         "  Cash = ₹450.25",
                         "  Card = ₹1299.50",
                         "  UPI = ₹220.00",
                         "Opening cash = ₹1500.50",
                         "+ Cash sales = ₹450.25",
                         "\u2212 Cash expenses = ₹30.10",
                         "\u2212 Cash refunds = ₹15.15",
                         "\u2212 Paid to suppliers (cash) = ₹100.00",
                         "Expected in drawer = ₹1805.50"};
  ASSERT_EVENTUALLY_EQ(summaryRows(screen->currentShiftCard()), open);

  visibleButton(screen, QStringLiteral("Close shift"))->click();
  CloseShiftDialog* closing = nullptr;
  ASSERT_EVENTUALLY((closing = qobject_cast<CloseShiftDialog*>(visibleWindow(QStringLiteral("closeShiftDialog")))) !=
                    nullptr);
  EXPECT_EQ(summaryRows(closing), open);
  // The counted field starts from the expected cash, so an untouched dialog shows no difference.
  // Zero takes the plus sign and the same colour as a drawer that balances.
  EXPECT_EQ(closing->countedField()->text(), QStringLiteral("1805.50"));
  EXPECT_EQ(closing->differenceLabel()->text(), QStringLiteral("+₹0.00"));
  EXPECT_TRUE(closing->differenceLabel()->styleSheet().contains(QStringLiteral("#2e7d32")));
  closing->countedField()->selectAll();
  QTest::keyClicks(closing->countedField(), QStringLiteral("1785"));
  // 1785.00 − 1805.50 = −20.50. The label follows each keystroke, so no wait is needed. A shortage
  // puts its minus after the currency sign, while the plus above stands before it.
  EXPECT_EQ(closing->differenceLabel()->text(), QStringLiteral("₹-20.50"));
  EXPECT_TRUE(closing->differenceLabel()->styleSheet().contains(QStringLiteral("#c62828")));
  QTest::keyClicks(closing->notesField(), QStringLiteral("  drawer short  "));
  closing->closeButton()->click();
  closing->closeButton()->click();  // a second press while the first closes
  ASSERT_EVENTUALLY(visibleWindow(QStringLiteral("closeShiftDialog")) == nullptr);
  ASSERT_EVENTUALLY_EQ(snackBar(), QStringLiteral("Shift closed"));

  const std::vector<Shift> stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  // The typed count and the expectation are stored side by side, and the note has lost the spaces
  // around it.
  EXPECT_EQ(stored[0].closingCash, std::optional(1785.0));
  EXPECT_EQ(stored[0].expectedCash, std::optional(1805.5));
  EXPECT_EQ(stored[0].notes, std::optional<QString>(QStringLiteral("drawer short")));
  EXPECT_EQ(stored[0].closedBy, std::nullopt) << "no PIN login, no closer";
  EXPECT_EQ(stored[0].closedAt, clock->now());

  // The same screen is still showing: both cards follow the database by themselves, unlike the
  // figures after the inserts above, which needed a new screen.
  ASSERT_EVENTUALLY(showsText(screen->currentShiftCard(), QStringLiteral("No shift is open.")));
  ASSERT_EVENTUALLY_EQ(visibleTexts(screen->historyCard(), QStringLiteral("shiftHistorySubtitle")),
                       QStringList{"Closed 15 Dec, 10:00 AM"});
  EXPECT_EQ(visibleTexts(screen->historyCard(), QStringLiteral("shiftVarianceChip")), QStringList{"₹-20.50"});
  for (QAbstractButton* row : screen->historyCard()->findChildren<QAbstractButton*>(QStringLiteral("shiftHistoryRow"))) {
    if (row->isVisible()) row->click();
  }
  QWidget* summary = nullptr;
  ASSERT_EVENTUALLY((summary = visibleWindow(QStringLiteral("shiftSummaryDialog"))) != nullptr);
  EXPECT_EQ(summary->windowTitle(), QStringLiteral("Shift #1"));
  const QStringList closedRows = summaryRows(summary);
  ASSERT_GE(closedRows.size(), 2);
  // A closed shift's table goes on past the expected cash with the count and the difference, so
  // these three rows end it.
  EXPECT_EQ(closedRows.mid(closedRows.size() - 3),
            (QStringList{"Expected in drawer = ₹1805.50", "Counted = ₹1785.00", "Difference = ₹-20.50"}));
  visibleButton(summary, QStringLiteral("Close"))->click();
  ASSERT_EVENTUALLY(visibleWindow(QStringLiteral("shiftSummaryDialog")) == nullptr);
}

TEST_F(ShiftsScreenTest, TheHistoryShowsEachDifferenceAndOnlyManagersClose) {
  // The difference is judged in whole paise: 0.004 over rounds to nothing and reads "Balanced",
  // 0.01 over already shows as a surplus, and 1500 − 1520.50 gives −20.50.
  closedShift(1000, 1000.004, std::nullopt);
  closedShift(1000, 1000.01, QStringLiteral("Asha"));
  closedShift(1520.50, 1500, std::nullopt);
  // The fourth row in the table, hence "Shift #4" in the headline below. Its opener's name is
  // added there in brackets.
  await(container.read(shiftServiceProvider)->open(QStringLiteral("Ravi"), 200));
  await(container.notifier(staffLoginEnabledProvider)->set(true));
  // With staff login on, the role of whoever is signed in decides what the screen allows; a
  // cashier is not enough to close.
  signInStaff(container, StaffUser{.id = 9, .name = QStringLiteral("Ravi"), .role = QStringLiteral("cashier")});
  showScreen();

  // The chips come in the reverse of the order of insertion. The subtitles below run the same way,
  // so the one closer's name belongs to the middle row.
  ASSERT_EVENTUALLY_EQ(visibleTexts(screen->historyCard(), QStringLiteral("shiftVarianceChip")),
                       (QStringList{"₹-20.50", "+₹0.01", "Balanced"}));
  EXPECT_EQ(visibleTexts(screen->historyCard(), QStringLiteral("shiftHistorySubtitle")),
            (QStringList{"Closed 15 Dec, 10:00 AM", "Closed 15 Dec, 10:00 AM by Asha", "Closed 15 Dec, 10:00 AM"}));
  // The open shift comes through its own watch, maybe after the history.
  ASSERT_EVENTUALLY_EQ(visibleTexts(screen, QStringLiteral("openShiftHeadline")),
                       QStringList{"Shift #4 open since 15 Dec, 10:00 AM (Ravi)"});
  // The card can show its headline before its figures are reckoned, so the rows need a wait of
  // their own.
  ASSERT_EVENTUALLY(!summaryRows(screen->currentShiftCard()).isEmpty());
  const QStringList rows = summaryRows(screen->currentShiftCard());
  EXPECT_EQ(rows.back(), QStringLiteral("Expected in drawer = ₹200.00"));
  // The supplier row is left out altogether when its sum is zero. Joining the rows lets one search
  // cover the whole table.
  EXPECT_FALSE(rows.join(u'|').contains(QStringLiteral("Paid to suppliers"))) << "none paid in this shift";

  EXPECT_FALSE(screen->managementSwitch()->isEnabled());
  QAbstractButton* refused = visibleButton(screen, QStringLiteral("Only admins can close"));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->isEnabled());

  // The cashier is still signed in. Turning the login off lifts the limit by itself, and the
  // screen that is already showing follows without being rebuilt.
  await(container.notifier(staffLoginEnabledProvider)->set(false));
  ASSERT_EVENTUALLY(screen->managementSwitch()->isEnabled());
  ASSERT_TRUE(visibleButton(screen, QStringLiteral("Close shift")));
  screen->managementSwitch()->click();
  // The switch writes through a provider, so the setting is awaited first and the switch is
  // checked against it afterwards.
  ASSERT_EVENTUALLY(container.read(shiftManagementEnabledProvider));
  EXPECT_TRUE(screen->managementSwitch()->isChecked());
}

}  // namespace
}  // namespace morvado
