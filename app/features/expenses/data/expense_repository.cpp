#include "features/expenses/data/expense_repository.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::expenses;

Task<int> spawnIn(Transaction tx, QDateTime now) {
  Task<std::vector<Expense>> reading =
      tx.select(expenses())
          .where(expenses().isRecurring.equals(true) && expenses().nextDueDate.isSmallerOrEqual(now))
          .orderBy({expenses().id.asc()})
          .get();
  const std::vector<Expense> templates = co_await std::move(reading);
  int written = 0;
  for (const Expense& recurring : templates) {
    const std::optional<RecurrenceInterval> interval = recurrenceIntervalFromStorage(recurring.recurrenceInterval);
    if (!interval || !recurring.nextDueDate) continue;
    QDateTime due = *recurring.nextDueDate;
    for (int copies = 0; due <= now && copies < ExpenseRepository::kMaxCopiesPerTemplateRun; ++copies) {
      ExpensesCompanion copy = ExpensesCompanion::insert(recurring.category, recurring.amount,
                                                         {.description = recurring.description,
                                                          .paymentMode = recurring.paymentMode,
                                                          .notes = recurring.notes,
                                                          .expenseDate = due,
                                                          .staffName = recurring.staffName});
      Task<std::int64_t> inserting = tx.insert(expenses(), std::move(copy));
      co_await std::move(inserting);
      ++written;
      due = nextDueDate(*interval, due);
    }
    ExpensesCompanion advanced{.nextDueDate = std::optional(due)};
    Task<int> updating = tx.update(expenses(), std::move(advanced), expenses().id.equals(recurring.id));
    co_await std::move(updating);
  }
  co_return written;
}

Task<int> spawnDue(DatabaseExecutor db, QDateTime now) {
  Task<int> spawning = db.transaction([now](Transaction tx) { return spawnIn(std::move(tx), now); });
  co_return co_await std::move(spawning);
}

Task<void> addExpense(DatabaseExecutor db, NewExpense expense, QDateTime now) {
  const QDateTime date = expense.date.value_or(now);
  ExpensesCompanion record = ExpensesCompanion::insert(expense.category, expense.amount.rupees(),
                                                       {.description = expense.description,
                                                        .paymentMode = expense.paymentMode,
                                                        .notes = expense.notes,
                                                        .expenseDate = date,
                                                        .shiftId = expense.shiftId,
                                                        .staffName = expense.staffName});
  if (expense.recurrence) {
    record.isRecurring = true;
    record.recurrenceInterval = std::optional(recurrenceStorageName(*expense.recurrence));
    record.nextDueDate = std::optional(date);
    record.shiftId = std::optional<std::int64_t>();
  }
  Task<std::int64_t> inserting = db.insert(expenses(), std::move(record));
  co_await std::move(inserting);
  if (!expense.recurrence) co_return;
  Task<int> spawning = spawnDue(db, now);
  co_await std::move(spawning);
}

Task<void> updateExpense(DatabaseExecutor db, std::int64_t id, ExpenseChanges changes) {
  ExpensesCompanion record{.category = changes.category,
                           .description = changes.description,
                           .amount = changes.amount.rupees(),
                           .paymentMode = changes.paymentMode,
                           .notes = changes.notes,
                           .expenseDate = changes.date};
  Task<int> updating = db.update(expenses(), std::move(record), expenses().id.equals(id));
  co_await std::move(updating);
}

Task<int> deleteRow(DatabaseExecutor db, std::int64_t id) {
  Task<int> deleting = db.deleteWhere(expenses(), expenses().id.equals(id));
  co_return co_await std::move(deleting);
}

}  // namespace

Task<void> ExpenseRepository::add(NewExpense expense) const { return addExpense(db_, std::move(expense), clock_->now()); }

Task<void> ExpenseRepository::update(std::int64_t id, ExpenseChanges changes) const {
  return updateExpense(db_, id, std::move(changes));
}

Task<int> ExpenseRepository::deleteExpense(std::int64_t id) const { return deleteRow(db_, id); }

Stream<std::vector<Expense>> ExpenseRepository::watchInRange(QDateTime from, QDateTime to) const {
  return db_.select(expenses())
      .where(expenses().isRecurring.equals(false) && expenses().expenseDate.isBiggerOrEqual(from) &&
             expenses().expenseDate.isSmallerThan(to))
      .orderBy({expenses().expenseDate.desc(), expenses().id.desc()})
      .watch();
}

Stream<std::vector<Expense>> ExpenseRepository::watchRecurringTemplates() const {
  return db_.select(expenses())
      .where(expenses().isRecurring.equals(true))
      .orderBy({expenses().nextDueDate.asc(), expenses().id.asc()})
      .watch();
}

Task<int> ExpenseRepository::spawnDueRecurring() const { return spawnDue(db_, clock_->now()); }

const Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider{
    "expenseRepositoryProvider", [](Ref& ref) {
      return std::make_shared<ExpenseRepository>(*ref.watch(appDatabaseProvider), ref.read(clockProvider));
    }};

}  // namespace morvado
