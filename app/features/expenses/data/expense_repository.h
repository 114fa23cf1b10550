// ExpenseRepository: the one writer of expenses. An expense is recorded once;
// a recurring one is a template from which spawnDueRecurring writes one ordinary
// expense for every date it fell due.
//
//   co_await repository->add({.category = "Rent", .amount = Money::fromPaise(1'500'000),
//                             .recurrence = RecurrenceInterval::monthly});
//   subscription_ = repository->watchInRange(from, to).listen([this](const std::vector<Expense>& rows) { show(rows); });
//
// Templates never count as expenses: watchInRange leaves them out. Database
// errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/expenses_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "domain/money.h"
#include "features/expenses/data/recurrence_interval.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct NewExpense {
  QString category;
  QString description{};
  QString paymentMode = QStringLiteral("Cash");
  std::optional<std::int64_t> shiftId{};  // not kept on a template
  std::optional<QString> staffName{};
  Money amount{};
  std::optional<QDateTime> date{};  // none: now
  std::optional<QString> notes{};
  std::optional<RecurrenceInterval> recurrence{};
};

struct ExpenseChanges {
  QString category;
  QDateTime date;
  QString description;
  std::optional<QString> notes;
  Money amount;
  QString paymentMode;
};

class ExpenseRepository {
 public:
  // A template catches up at most this many due dates per run; the next run goes on.
  static constexpr int kMaxCopiesPerTemplateRun = 60;

  ExpenseRepository(DatabaseExecutor db, std::shared_ptr<Clock> clock) : db_(std::move(db)), clock_(std::move(clock)) {}

  // An ordinary expense, or a template (next due on its date) whose due copies
  // are written before this ends.
  Task<void> add(NewExpense expense) const;
  // Category, date, description, notes, amount and mode; the rest stays.
  Task<void> update(std::int64_t id, ExpenseChanges changes) const;
  // An expense or a template; a template's copies stay.
  Task<int> deleteExpense(std::int64_t id) const;
  // Expenses (no templates) with from <= date < to, newest first.
  Stream<std::vector<Expense>> watchInRange(QDateTime from, QDateTime to) const;
  // Next due first.
  Stream<std::vector<Expense>> watchRecurringTemplates() const;
  // Writes the copies due up to now and moves each template's next due date on;
  // gives the number written. The templates are read inside the transaction that
  // writes, so two runs at once never copy a date twice.
  Task<int> spawnDueRecurring() const;

 private:
  DatabaseExecutor db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider;

}  // namespace morvado
