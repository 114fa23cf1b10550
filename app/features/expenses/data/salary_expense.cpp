// A salary paid from the attendance screen, recorded as an expense from the open shift's drawer.
#include "features/staff/data/salary_payment.h"

#include "core/database/app_database.h"
#include "core/database/generated/expenses_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/expenses/data/expense_repository.h"
#include "features/shifts/data/shift_service.h"

#include <memory>

namespace morvado {

namespace {

// Runs inside the caller's transaction: looks for the same payment, then adds it, and gives true
// only when an expense was written.
Task<bool> payIn(Transaction tx, std::shared_ptr<Clock> clock, SalaryPayment payment) {
  const ExpensesTable& expenses = tables::expenses();
  const QString description = salaryExpenseDescription(payment.memberName, payment.month);
  // A payment counts as already recorded when an expense has the same description, built from
  // member and month, and a date at or after askedAt. The add below leaves the date out, which
  // means now, so repeating a request with the same askedAt finds the first one.
  Task<std::optional<Expense>> earlier = tx.select(expenses)
                                             .where(expenses.category.equals(kSalaryExpenseCategory) &&
                                                    expenses.description.equals(description) &&
                                                    expenses.isRecurring.equals(false) &&
                                                    expenses.expenseDate.isBiggerOrEqual(payment.askedAt))
                                             .limit(1)
                                             .getSingleOrNull();
  if (co_await std::move(earlier)) co_return false;
  // Read through the same transaction; with no shift open the expense carries no shift.
  const std::optional<Shift> shift = co_await openShiftIn(tx);
  // Built on tx rather than the database, so the write joins the transaction that made the check.
  Task<void> adding = ExpenseRepository(tx, std::move(clock))
                          .add({.category = kSalaryExpenseCategory,
                                .description = description,
                                .paymentMode = payment.paymentMode,
                                .shiftId = shift ? std::optional(shift->id) : std::nullopt,
                                .staffName = payment.recordedBy,
                                .amount = payment.amount});
  co_await std::move(adding);
  co_return true;
}

Task<bool> recordSalaryExpense(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock,
                               SalaryPayment payment) {
  // The lambda is no coroutine itself: it hands copies to payIn, whose frame keeps them while it
  // is suspended, so nothing refers back to the captures.
  Task<bool> paying = database->transaction([clock = std::move(clock), payment = std::move(payment)](Transaction tx) {
    return payIn(std::move(tx), clock, payment);
  });
  co_return co_await std::move(paying);
}

}  // namespace

const Provider<SalaryPaymentRecorder> salaryPaymentRecorderProvider{
    "salaryPaymentRecorderProvider", [](Ref& ref) -> SalaryPaymentRecorder {
      // The recorder keeps the database and clock it was built with, and each call starts its own
      // transaction.
      return [database = ref.watch(appDatabaseProvider), clock = ref.read(clockProvider)](SalaryPayment payment) {
        return recordSalaryExpense(database, clock, std::move(payment));
      };
    }};

}  // namespace morvado
