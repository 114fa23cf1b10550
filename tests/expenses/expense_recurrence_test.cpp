/*
 * Checks how repeating expenses advance and how ExpenseRepository turns them into ordinary rows. A
 * template is a row marked as recurring with a next due date; adding one, or calling
 * spawnDueRecurring, writes a copy for each date due by the clock and moves the template on. The
 * fixture's fake clock decides what is due, so tests set it before they act. Range queries,
 * updates and deletes are checked on the same table.
 */
#include "features/expenses/data/expense_repository.h"

#include "core/database/select_query.h"
#include "support/fake_clock.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

QDateTime at(int year, int month, int day, int hour = 10, int minute = 15) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Each result is the start of the next step and the original day is not remembered, so 31 January
// goes to 28 February and then stays on the 28th. A yearly step from 29 February likewise stays on
// the 28th, even in 2028, a leap year. Monthly steps drop the seconds (08:00:42 becomes 08:00:00),
// while weekly steps keep them.
TEST(RecurrenceSteps, ClampedDaysStayClampedAndSecondsFollowTheStep) {
  const struct {
    RecurrenceInterval interval;
    QDateTime from;
    std::vector<QDateTime> next;
  } cases[] = {
      {RecurrenceInterval::monthly, at(2026, 1, 31), {at(2026, 2, 28), at(2026, 3, 28), at(2026, 4, 28)}},
      {RecurrenceInterval::monthly, at(2024, 1, 31), {at(2024, 2, 29), at(2024, 3, 29)}},
      {RecurrenceInterval::monthly, at(2026, 11, 30), {at(2026, 12, 30), at(2027, 1, 30)}},
      {RecurrenceInterval::yearly, at(2024, 2, 29), {at(2025, 2, 28), at(2026, 2, 28), at(2027, 2, 28), at(2028, 2, 28)}},
      {RecurrenceInterval::monthly,
       QDateTime(QDate(2026, 3, 5), QTime(8, 0, 42)),
       {QDateTime(QDate(2026, 4, 5), QTime(8, 0))}},
      {RecurrenceInterval::weekly,
       QDateTime(QDate(2026, 12, 29), QTime(8, 0, 42)),
       {QDateTime(QDate(2027, 1, 5), QTime(8, 0, 42))}},
  };
  for (const auto& row : cases) {
    QDateTime due = row.from;
    for (const QDateTime& expected : row.next) {
      due = nextDueDate(row.interval, due);
      EXPECT_EQ(due, expected) << recurrenceLabel(row.interval).toStdString() << " from "
                               << row.from.toString(Qt::ISODate).toStdString();
    }
  }
}

TEST(RecurrenceSteps, StoredNamesMapExactlyOrNotAtAll) {
  EXPECT_EQ(recurrenceIntervalFromStorage(QStringLiteral("monthly")), RecurrenceInterval::monthly);
  // Matching is case-sensitive. A stored name that doesn't match gives no interval, and the
  // repository then leaves such a template alone, as UnknownIntervalIsNeverCopiedNorAdvanced
  // shows.
  EXPECT_EQ(recurrenceIntervalFromStorage(QStringLiteral("Monthly")), std::nullopt);
  EXPECT_EQ(recurrenceIntervalFromStorage(QStringLiteral("daily")), std::nullopt);
  EXPECT_EQ(recurrenceIntervalFromStorage(std::nullopt), std::nullopt);
}

class ExpenseRepositoryTest : public RegisterDatabaseTest {
 protected:
  // Must be declared before expenses, whose initialiser uses it; members are initialised in the
  // order they are declared.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(at(2026, 4, 15, 9, 0));
  ExpenseRepository expenses{*db, clock};

  // Passing true gives the templates, false the copies along with one-off expenses. The id settles
  // the order of rows that share a date.
  std::vector<Expense> rows(bool recurring) const {
    return await(db->select(db->expenses())
                     .where(db->expenses().isRecurring.equals(recurring))
                     .orderBy({db->expenses().expenseDate.asc(), db->expenses().id.asc()})
                     .get());
  }
  std::vector<QDateTime> copyDates() const {
    std::vector<QDateTime> dates;
    for (const Expense& row : rows(false)) dates.push_back(row.expenseDate);
    return dates;
  }
  std::vector<Expense> inRange(QDateTime from, QDateTime to) const {
    // Declared before the subscription so that it is destroyed after it, because the listener
    // writes to it by reference.
    std::optional<std::vector<Expense>> latest;
    const Subscription watching =
        expenses.watchInRange(from, to).listen([&](const std::vector<Expense>& list) { latest = list; });
    // A timeout is recorded as a failure without ending the helper, which then returns an empty
    // list.
    EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
    return latest.value_or(std::vector<Expense>{});
  }
};

TEST_F(ExpenseRepositoryTest, MonthlyTemplateCatchesUpFromThe31st) {
  await(expenses.add({.category = QStringLiteral("Rent"),
                      .description = QStringLiteral("Shop"),
                      .paymentMode = QStringLiteral("UPI"),
                      .shiftId = 4,
                      .staffName = QStringLiteral("Meena"),
                      .amount = Money::fromPaise(1'500'050),
                      .date = at(2026, 1, 31),
                      .recurrence = RecurrenceInterval::monthly}));

  // add() writes the backlog itself. At 15 April 09:00 the dates 31 January, 28 February and 28
  // March have passed, so there are three copies and the template waits for 28 April.
  EXPECT_EQ(copyDates(), std::vector<QDateTime>({at(2026, 1, 31), at(2026, 2, 28), at(2026, 3, 28)}));
  const std::vector<Expense> templates = rows(true);
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0].nextDueDate, at(2026, 4, 28));
  EXPECT_EQ(templates[0].recurrenceInterval, QStringLiteral("monthly"));
  // The shift given to add() is kept neither on the template nor on its copies, since the copies
  // fall in other shifts.
  EXPECT_EQ(templates[0].shiftId, std::nullopt);
  for (const Expense& copy : rows(false)) {
    // The column holds rupees, so 1,500,050 paise is read back as 15000.5.
    EXPECT_EQ(copy.amount, 15'000.5);
    EXPECT_EQ(copy.paymentMode, "UPI");
    EXPECT_EQ(copy.staffName, QStringLiteral("Meena"));
    EXPECT_EQ(copy.shiftId, std::nullopt);
    EXPECT_EQ(copy.nextDueDate, std::nullopt);
  }

  // Nothing more is due until 28 April.
  EXPECT_EQ(await(expenses.spawnDueRecurring()), 0);
  // Set to the very minute of the due date: a date equal to now already counts as due.
  clock->setNow(at(2026, 4, 28));
  EXPECT_EQ(await(expenses.spawnDueRecurring()), 1);
}

TEST_F(ExpenseRepositoryTest, TemplateDatedLaterWritesNoCopyYetAndOneDatedNowWritesOne) {
  await(expenses.add({.category = QStringLiteral("Internet"),
                      .amount = Money::fromPaise(99'900),
                      .date = at(2026, 5, 1),
                      .recurrence = RecurrenceInterval::monthly}));
  EXPECT_TRUE(rows(false).empty());
  await(expenses.add({.category = QStringLiteral("Tea"),
                      .amount = Money::fromPaise(5'000),
                      .recurrence = RecurrenceInterval::weekly}));
  // Without a date, add() takes the clock's time, so the first due date is now and one copy is
  // written at once.
  EXPECT_EQ(copyDates(), std::vector<QDateTime>({clock->now()}));
}

TEST_F(ExpenseRepositoryTest, LongBacklogIsWrittenSixtyAtATime) {
  clock->setNow(at(2026, 4, 15));
  await(expenses.add({.category = QStringLiteral("Milk"),
                      .amount = Money::fromPaise(4'000),
                      .date = at(2024, 4, 15),
                      .recurrence = RecurrenceInterval::weekly}));
  // 15 April 2024 to 15 April 2026 is 730 days, or 104 full weeks, and the first date makes 105.
  // One run stops at 60, so the next one finds the remaining 45.
  EXPECT_EQ(rows(false).size(), 60u);  // 105 weeks are due
  EXPECT_EQ(await(expenses.spawnDueRecurring()), 45);
  EXPECT_EQ(rows(false).size(), 105u);
  EXPECT_EQ(await(expenses.spawnDueRecurring()), 0);
}

TEST_F(ExpenseRepositoryTest, OverlappingSpawnsWriteEachDueDateOnce) {
  for (const char* category : {"Rent", "Power", "Water"}) {
    // Inserted directly because add() would write the backlog at once and leave nothing for the
    // runs to compete for. The due date appears twice in the text, and a single arg() call fills
    // both places.
    exec(QStringLiteral("INSERT INTO expenses (category, amount, is_recurring, recurrence_interval, "
                        "expense_date, next_due_date) VALUES ('%1', 100, 1, 'monthly', %2, %2)")
             .arg(QLatin1String(category))
             .arg(at(2025, 4, 15).toSecsSinceEpoch()));
  }
  int finished = 0;
  int written = 0;
  for (int run = 0; run < 4; ++run) {
    // The lambda is a temporary that is gone once this statement ends, while its coroutine may
    // still be suspended. Captures would then dangle, so everything it needs is passed as
    // parameters, which live in the coroutine's frame.
    spawn([](Task<int> running, int* total, int* done) -> Task<void> {
      *total += co_await std::move(running);
      ++*done;
    }(expenses.spawnDueRecurring(), &written, &finished));
  }
  ASSERT_EVENTUALLY(finished == 4);

  EXPECT_EQ(written, 3 * 12);  // 15 April 2025 to 15 March 2026 at 10:15, monthly
  EXPECT_EQ(rows(false).size(), 36u);
  const std::int64_t distinct =
      countRows(QStringLiteral("(SELECT DISTINCT category, expense_date FROM expenses WHERE is_recurring = 0)"));
  // 36 rows with 36 different pairs of category and date means that no due date was written twice.
  EXPECT_EQ(distinct, 36);
}

TEST_F(ExpenseRepositoryTest, UnknownIntervalIsNeverCopiedNorAdvanced) {
  exec(QStringLiteral("INSERT INTO expenses (category, amount, is_recurring, recurrence_interval, "
                      "expense_date, next_due_date) VALUES ('Odd', 100, 1, 'Monthly', %1, %1)")
           .arg(at(2026, 1, 1).toSecsSinceEpoch()));
  EXPECT_EQ(await(expenses.spawnDueRecurring()), 0);
  // The due date must stay put, so that the template would resume from 1 January if its interval
  // were corrected.
  EXPECT_EQ(rows(true)[0].nextDueDate, at(2026, 1, 1));
}

TEST_F(ExpenseRepositoryTest, RangeIsHalfOpenAndLeavesTemplatesOut) {
  const QDateTime march = at(2026, 3, 1, 0, 0);
  const QDateTime april = at(2026, 4, 1, 0, 0);
  await(expenses.add({.category = QStringLiteral("First"), .amount = Money::fromPaise(100), .date = march}));
  await(expenses.add({.category = QStringLiteral("Next"), .amount = Money::fromPaise(100), .date = april}));
  await(expenses.add({.category = QStringLiteral("Later"),
                      .amount = Money::fromPaise(100),
                      .date = at(2026, 3, 20),
                      .recurrence = RecurrenceInterval::yearly}));
  QStringList categories;
  for (const Expense& row : inRange(march, april)) categories << row.category;
  // The row at the start of March is inside the range and the one at the start of April is
  // outside. "Later" appears once, for its copy; a second one would mean that the template had
  // leaked in. The newest date comes first.
  EXPECT_EQ(categories, QStringList({"Later", "First"}));
}

TEST_F(ExpenseRepositoryTest, UpdateChangesItsSixFieldsAndDeletingATemplateKeepsItsCopies) {
  await(expenses.add({.category = QStringLiteral("Tea"),
                      .shiftId = 7,
                      .staffName = QStringLiteral("Ravi"),
                      .amount = Money::fromPaise(5'000),
                      .date = at(2026, 4, 1)}));
  const std::int64_t id = rows(false)[0].id;
  await(expenses.update(id, {.category = QStringLiteral("Snacks"),
                             .date = at(2026, 4, 2),
                             .description = QStringLiteral("Biscuits"),
                             .amount = Money::fromPaise(7'525),
                             .paymentMode = QStringLiteral("Card")}));
  // The update names neither shift nor staff, so both must keep the values given to add().
  const Expense changed = rows(false)[0];
  EXPECT_EQ(changed.category, "Snacks");
  EXPECT_EQ(changed.amount, 75.25);
  EXPECT_EQ(changed.expenseDate, at(2026, 4, 2));
  EXPECT_EQ(changed.shiftId, 7);
  EXPECT_EQ(changed.staffName, QStringLiteral("Ravi"));

  await(expenses.add({.category = QStringLiteral("Rent"),
                      .amount = Money::fromPaise(100),
                      .date = at(2026, 3, 15),
                      .recurrence = RecurrenceInterval::monthly}));
  // The clock stands at 15 April 09:00 and the second rent falls due at 10:15 that day, so there
  // is just the March copy to survive the delete.
  EXPECT_EQ(await(expenses.deleteExpense(rows(true)[0].id)), 1);
  EXPECT_EQ(rows(false).size(), 2u);  // the tea and the March copy
}

}  // namespace
}  // namespace morvado::testing
