// The expenses screen and its dialog, clicked and typed on, over a real database file.
#include "features/expenses/presentation/expenses_screen.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "features/expenses/data/expense_repository.h"
#include "features/expenses/presentation/expense_dialog.h"
#include "features/shifts/data/shift_service.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace morvado {
namespace {

using testing::await;

QDateTime on(int year, int month, int day, int hour = 0) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// The end of each span is the first midnight that no longer belongs to it. A week is today and the
// six days before: from 3 March 2026 it starts on 25 February, and in the leap year 2024 on 26
// February. The month rows cross a year's end in both directions.
TEST(ExpenseRangeBounds, PeriodsAreHalfOpenDaysCountedFromToday) {
  const struct {
    ExpenseRange range;
    QDateTime now;
    QDateTime from;
    QDateTime to;
  } cases[] = {
      {ExpenseRange::today, on(2026, 3, 3, 15), on(2026, 3, 3), on(2026, 3, 4)},
      {ExpenseRange::week, on(2026, 3, 3, 15), on(2026, 2, 25), on(2026, 3, 4)},
      {ExpenseRange::week, on(2024, 3, 3, 15), on(2024, 2, 26), on(2024, 3, 4)},
      {ExpenseRange::month, on(2026, 12, 31, 23), on(2026, 12, 1), on(2027, 1, 1)},
      {ExpenseRange::lastMonth, on(2026, 1, 10, 9), on(2025, 12, 1), on(2026, 1, 1)},
  };
  for (const auto& row : cases) {
    const ExpenseSpan span = expenseRangeBounds(row.range, row.now);
    EXPECT_EQ(span.from, row.from) << expenseRangeLabel(row.range).toStdString();
    EXPECT_EQ(span.to, row.to) << expenseRangeLabel(row.range).toStdString();
  }
}

// Without a shop list, Cash, Card and UPI are used. Bank Transfer is added unless the list already
// has it, and a current mode not found there, such as Cheque, goes last so that an old expense can
// still show it.
TEST(ExpensePaymentModes, ShopMethodsThenBankTransferThenTheCurrentOneEachOnce) {
  EXPECT_EQ(expensePaymentModes(std::nullopt, QStringLiteral("Cash")),
            QStringList({"Cash", "Card", "UPI", "Bank Transfer"}));
  EXPECT_EQ(expensePaymentModes(QStringList{"GPay", "Bank Transfer"}, QStringLiteral("Cheque")),
            QStringList({"GPay", "Bank Transfer", "Cheque"}));
}

class ExpensesScreenTest : public ::testing::Test {
 protected:
  ExpensesScreenTest() {
    // The preferences are loaded to the end before a test opens the screen, so nothing on it has
    // to start from unloaded settings.
    await(container.read(preferencesProvider)->load());
  }
  ~ExpensesScreenTest() override {
    // The screen goes while the container it was built on still exists. The query after it is
    // awaited, so the database has answered once more before the members are destroyed.
    screen.reset();
    await(database()->select(database()->expenses()).get());
  }

  std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
  std::shared_ptr<ExpenseRepository> expenses() { return container.read(expenseRepositoryProvider); }
  std::vector<Expense> rows() {
    return await(database()->select(database()->expenses()).orderBy({database()->expenses().id.asc()}).get());
  }
  // The new screen is built before the assignment destroys an earlier one, so for a moment both
  // exist.
  void open() {
    screen = std::make_unique<ExpensesScreen>(container);
    screen->resize(900, 800);
    screen->show();
  }
  void add(const QString& category, std::int64_t paise, QDateTime date, QString description = {}) {
    await(expenses()->add({.category = category,
                           .description = std::move(description),
                           .amount = Money::fromPaise(paise),
                           .date = std::move(date)}));
  }
  // Waits until an expense dialog is visible and returns null on a timeout, so callers assert on
  // the result before using it. A dialog that is still closing could be found too; wait for
  // dialogClosed() before asking for the next one.
  static ExpenseDialog* dialog() {
    ExpenseDialog* found = nullptr;
    testing::waitUntil([&found] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<ExpenseDialog*>(window); shown && shown->isVisible()) found = shown;
      }
      return found != nullptr;
    });
    return found;
  }
  // Looks once without waiting, so tests wrap it in ASSERT_EVENTUALLY after a save. A dialog that
  // is hidden but not yet deleted counts as closed.
  static bool dialogClosed() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<ExpenseDialog*>(window) && window->isVisible()) return false;
    }
    return true;
  }

  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>(on(2026, 3, 20, 11));
  // The initialiser reads folder and clock, so both must be declared above it. Members are
  // destroyed in reverse order, which also means that the folder outlives the container and the
  // database file opened through it.
  ProviderContainer container{[this] {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(currencyFormatterProvider.overrideWithValue(CurrencyFormatter{.symbol = QStringLiteral("₹")}));
    return overrides;
  }()};
  std::unique_ptr<ExpensesScreen> screen;
};

TEST_F(ExpensesScreenTest, OpensOnThisMonthWithTheTotalByCategoryLargestFirst) {
  add(QStringLiteral("Supplies"), 42'000, on(2026, 3, 2, 9));
  add(QStringLiteral("Rent"), 1'800'000, on(2026, 3, 1, 10), QStringLiteral("Shop rent"));
  add(QStringLiteral("Supplies"), 10'050, on(2026, 3, 20, 10));
  add(QStringLiteral("Rent"), 999'900, on(2026, 2, 27, 10));  // last month
  open();

  ASSERT_EVENTUALLY_EQ(screen->expenseLines().size(), 3);
  EXPECT_TRUE(screen->rangeChip(ExpenseRange::month)->isChecked());
  EXPECT_EQ(screen->totalCaption(), "Total this month");
  // 420.00 + 100.50 = 520.50 for Supplies, and with 18000.00 for Rent the total is 18520.50. The
  // February rent is left out.
  EXPECT_EQ(screen->totalText(), "₹18520.50");
  EXPECT_EQ(screen->categoryLines(), QStringList({"Rent  ₹18000.00", "Supplies  ₹520.50"}));
  // The newest expense comes first. Where there is no description the category stands in as the
  // title, so "Supplies" appears twice.
  EXPECT_EQ(screen->expenseLines()[0], "Supplies | Supplies • Cash • 20 Mar 2026 | ₹100.50");
  EXPECT_EQ(screen->expenseLines()[2], "Shop rent | Rent • Cash • 01 Mar 2026 | ₹18000.00");

  QTest::mouseClick(screen->rangeChip(ExpenseRange::lastMonth), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(screen->expenseLines().size(), 1);
  EXPECT_EQ(screen->totalCaption(), "Total last month");
  EXPECT_FALSE(screen->rangeChip(ExpenseRange::month)->isChecked());

  // Moved to the next day before the click, so the span has to be worked out from the clock at
  // that moment. With the date from when the screen opened, the expense of 20 March would still be
  // listed.
  clock->setNow(on(2026, 3, 21, 8));
  QTest::mouseClick(screen->rangeChip(ExpenseRange::today), Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->emptyText() == "No expenses in this period");
  EXPECT_EQ(screen->totalText(), "₹0.00");
  EXPECT_TRUE(screen->categoryLines().isEmpty());

  // Opened again, it starts on this month whatever was chosen before.
  open();
  // The new screen lists the three March expenses again, as the clock is still in March.
  ASSERT_EVENTUALLY_EQ(screen->expenseLines().size(), 3);
  EXPECT_EQ(screen->range(), ExpenseRange::month);
}

TEST_F(ExpensesScreenTest, MistypedAmountsAreRefusedAndNothingIsWritten) {
  open();
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  ExpenseDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), "Add expense");
  // A new expense has no row to delete, so the dialog leaves the button out and the accessor
  // returns null.
  EXPECT_EQ(shown->deleteButton(), nullptr);
  QTest::keyClicks(shown->amountField(), QStringLiteral("1a2-,5"));
  EXPECT_EQ(shown->amountField()->text(), "125");  // only digits and points go in
  // The field lets these texts in, as they hold just digits and points, so it is saving that has
  // to refuse them: zero is not an amount, and "." and "1.2.3" are not numbers.
  for (const char* typed : {"0", ".", "1.2.3", "0.00"}) {
    // keyClicks types into whatever is already there, so the previous text is removed first.
    shown->amountField()->clear();
    QTest::keyClicks(shown->amountField(), QString::fromLatin1(typed));
    QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
    EXPECT_EQ(shown->errorText(), "Enter an amount") << typed;
  }
  EXPECT_FALSE(dialogClosed());
  EXPECT_TRUE(rows().empty());
}

TEST_F(ExpensesScreenTest, EnterInTheAmountOpensNoDatePickerAndKeepsTheAmount) {
  open();
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  ExpenseDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  QTest::keyClicks(shown->amountField(), QStringLiteral("250"));

  // In a Qt dialog, Return can press a push button that has auto-default set, even while the
  // cursor is in a text field. The date button must not react that way.
  QTest::keyClick(shown->amountField(), Qt::Key_Return);
  // Gives a window opened through a queued event the chance to appear before the search below.
  QApplication::processEvents();

  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window != shown && qobject_cast<QDialog*>(window) && window->isVisible())
        << "Enter opened " << window->windowTitle().toStdString();
  }
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->amountField()->text(), "250");
}

TEST_F(ExpensesScreenTest, NewMonthlyExpenseShowsItsTemplateAndTodaysCopyWithTheOpenShift) {
  // The shift is opened first so that the dialog has one to attach, which makes the missing shift
  // on the template and its copy a real result.
  const std::int64_t shift = await(container.read(shiftServiceProvider)->open(std::nullopt, 500));
  open();
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  ExpenseDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  QTest::keyClicks(shown->amountField(), QStringLiteral("1234.5"));
  shown->categoryChoice()->setCurrentText(QStringLiteral("Utilities"));
  // The spaces around the text must be gone in the lines checked below.
  QTest::keyClicks(shown->descriptionField(), QStringLiteral("  Power  "));
  shown->paymentModeChoice()->setCurrentText(QStringLiteral("UPI"));
  shown->repeatChoice()->setCurrentText(QStringLiteral("Monthly"));
  QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(dialogClosed());

  // Saved on 20 March, the template has already written that day's copy and moved on to 20 April.
  ASSERT_EVENTUALLY(screen->templateLines() == QStringList{"Power | Monthly • next 20 Apr 2026 | ₹1234.50"});
  ASSERT_EVENTUALLY_EQ(screen->expenseLines().size(), 1);
  EXPECT_EQ(screen->expenseLines()[0], "Power | Utilities • UPI • 20 Mar 2026 | ₹1234.50");
  // rows() sorts by id, so the template, written before its copy, comes first.
  const std::vector<Expense> stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].shiftId, std::nullopt);  // the template
  EXPECT_EQ(stored[1].shiftId, std::nullopt);  // its copies carry no shift
  EXPECT_EQ(stored[1].amount, 1234.5);

  // An ordinary one carries the open shift.
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  // Each click on the add button opens another dialog, so the pointer is fetched again. The wait
  // for dialogClosed() above keeps this from finding the old one.
  shown = dialog();
  ASSERT_NE(shown, nullptr);
  QTest::keyClicks(shown->amountField(), QStringLiteral("40"));
  QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(dialogClosed());
  ASSERT_EVENTUALLY_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[2].shiftId, shift);
  // The category was left untouched, so this is the dialog's preselected choice.
  EXPECT_EQ(rows()[2].category, "Rent");

  // Stopping the template leaves the copy in the list and the total.
  ASSERT_EQ(screen->stopButtons().size(), 1u);
  QTest::mouseClick(screen->stopButtons()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->templateLines().isEmpty());
  EXPECT_EQ(screen->expenseLines().size(), 2);
  // 1234.50 for the copy and 40.00 for the ordinary expense. The template itself is not part of
  // the total, before or after it is stopped.
  EXPECT_EQ(screen->totalText(), "₹1274.50");
}

TEST_F(ExpensesScreenTest, EditingAnOldCategoryShowsOtherAndKeepsIt) {
  add(QStringLiteral("Misc"), 5'000, on(2026, 3, 5, 10), QStringLiteral("Tea"));
  open();
  ASSERT_EVENTUALLY_EQ(screen->expenseRows().size(), 1u);
  QTest::mouseClick(screen->expenseRows()[0], Qt::LeftButton);
  ExpenseDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), "Edit expense");
  // Repeating can be chosen just for a new expense, so this accessor returns null when editing.
  EXPECT_EQ(shown->repeatChoice(), nullptr);
  EXPECT_EQ(shown->amountField()->text(), "50.00");
  // "Misc" is not among the choices, so the dialog falls back to "Other". That is for display:
  // saving without touching the choice must write "Misc" back, not "Other".
  EXPECT_EQ(shown->categoryChoice()->currentText(), "Other");
  EXPECT_EQ(shown->dateButton()->text(), "05 Mar 2026");
  // The field starts with 50.00, so it is selected for the typed text to replace it.
  shown->amountField()->selectAll();
  QTest::keyClicks(shown->amountField(), QStringLiteral("75.25"));
  QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(dialogClosed());

  ASSERT_EVENTUALLY_EQ(rows()[0].amount, 75.25);
  EXPECT_EQ(rows()[0].category, "Misc");
  // The button shows the day alone, yet the stored hour of 10 has to survive an edit that leaves
  // the date as it was.
  EXPECT_EQ(rows()[0].expenseDate, on(2026, 3, 5, 10));
  // The total follows the database a little after the write, so it is waited for instead of being
  // read at once.
  ASSERT_EVENTUALLY(screen->totalText() == "₹75.25");

  // Delete removes it at once.
  QTest::mouseClick(screen->expenseRows()[0], Qt::LeftButton);
  shown = dialog();
  ASSERT_NE(shown, nullptr);
  // One click is enough, with no question in between. The list then empties without the screen
  // being opened again.
  QTest::mouseClick(shown->deleteButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->emptyText() == "No expenses in this period");
  EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace morvado
