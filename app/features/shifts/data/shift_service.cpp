/*
 * Opens and closes cash shifts and works out how much cash the drawer should hold. A summary
 * gathers bills and expenses by shift id, and returns and supplier payments by time, then derives
 * the expected cash from the totals. Closing stores that figure beside the counted cash. Opening
 * and closing each check and write inside one transaction, and a shift counts as open as long as
 * its closedAt is null.
 */
#include "features/shifts/data/shift_service.h"

#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/database/generated/supplier_payments_table.h"
#include "domain/payment_mode.h"

#include <algorithm>

namespace morvado {

namespace {

constexpr int kRecentShiftCount = 30;
constexpr qint64 kOpenShiftWindowSeconds = 60;

// Adds one bill to the totals. A voided bill raises only voidedCount; a bill with no status is
// counted as a sale.
void countBill(ShiftSummary& summary, const std::optional<QString>& status, const QString& mode, double total) {
  if (status == QStringLiteral("voided")) {
    ++summary.voidedCount;
    return;
  }
  const Money amount = Money::fromRupees(total);
  ++summary.billCount;
  summary.grossSales = summary.grossSales + amount;
  // Modes are matched by exact text and kept in the order first met. Bills of 100 and 50 in one
  // mode and 70 in another give two entries, 150 and 70, with grossSales at 220.
  auto entry = std::find_if(summary.salesByMode.begin(), summary.salesByMode.end(),
                            [&mode](const auto& sold) { return sold.first == mode; });
  if (entry == summary.salesByMode.end()) {
    summary.salesByMode.emplace_back(mode, amount);
  } else {
    entry->second = entry->second + amount;
  }
  if (isCashPaymentMode(mode)) summary.cashSales = summary.cashSales + amount;
}

// Takes the database pointer and the shift by value, so both stay valid across the waits.
Task<ShiftSummary> summarize(std::shared_ptr<AppDatabase> database, Shift shift, QDateTime windowEnd) {
  ShiftSummary summary{.shift = shift};
  const BillsTable& bills = database->bills();
  for (const Bill& bill : co_await database->select(bills).where(bills.shiftId.equals(shift.id)).get()) {
    countBill(summary, bill.status, bill.paymentMode, bill.totalAmount);
  }
  // Archived bills still belong to their shift, so they go through the same counting as the
  // current ones.
  const ArchivedBillsTable& archived = database->archivedBills();
  for (const ArchivedBill& bill : co_await database->select(archived).where(archived.shiftId.equals(shift.id)).get()) {
    countBill(summary, bill.status, bill.paymentMode, bill.totalAmount);
  }
  const ExpensesTable& expenses = database->expenses();
  // Expenses marked as recurring are left out, and of the rest only those paid in cash reduce the
  // drawer.
  for (const Expense& expense : co_await database->select(expenses)
                                    .where(expenses.shiftId.equals(shift.id) && expenses.isRecurring.equals(false))
                                    .get()) {
    if (isCashPaymentMode(expense.paymentMode)) {
      summary.cashExpenses = summary.cashExpenses + Money::fromRupees(expense.amount);
    }
  }
  const SalesReturnsTable& returns = database->salesReturns();
  // Returns are picked by time, not by shift id, with both ends of the window included. The same
  // holds for the supplier payments below.
  for (const SalesReturn& sale : co_await database->select(returns)
                                     .where(returns.returnDateTime.isBiggerOrEqual(shift.openedAt) &&
                                            returns.returnDateTime.isSmallerOrEqual(windowEnd))
                                     .get()) {
    if (isCashPaymentMode(sale.paymentMode)) {
      summary.cashRefunds = summary.cashRefunds + Money::fromRupees(sale.refundTotal);
    }
  }
  const SupplierPaymentsTable& payments = database->supplierPayments();
  for (const SupplierPayment& payment : co_await database->select(payments)
                                            .where(payments.paidAt.isBiggerOrEqual(shift.openedAt) &&
                                                   payments.paidAt.isSmallerOrEqual(windowEnd))
                                            .get()) {
    if (isCashPaymentMode(payment.paymentMode)) {
      summary.cashPaidToSuppliers = summary.cashPaidToSuppliers + Money::fromRupees(payment.amount);
    }
  }
  co_return summary;
}

// A closed shift ends at its closing time. An open one has no end yet, so the window reaches 60
// seconds past now: at 14:00:00 it runs to 14:01:00.
QDateTime windowEndOf(const Shift& shift, const Clock& clock) {
  return shift.closedAt.value_or(clock.now().addSecs(kOpenShiftWindowSeconds));
}

// The values to store, settled before the transaction starts and copied into it.
struct ShiftClosing {
  std::int64_t id;
  QDateTime closedAt;
  double closingCash;
  double expectedCash;
  std::optional<QString> notes;
  std::optional<QString> closedBy;
};

// The check and the write in one transaction: a second press never closes twice.
Task<Shift> closeIn(Transaction tx, ShiftClosing closing) {
  const ShiftsTable& shifts = tables::shifts();
  // The update matches only while closedAt is null, so the row count tells whether this call did
  // the closing.
  const int changed = co_await tx.update(shifts,
                                         ShiftsCompanion{.closedAt = std::optional(closing.closedAt),
                                                         .expectedCash = std::optional(closing.expectedCash),
                                                         .closingCash = std::optional(closing.closingCash),
                                                         .closedBy = closing.closedBy,
                                                         .notes = closing.notes},
                                         shifts.id.equals(closing.id) && shifts.closedAt.isNull());
  // Zero rows means the shift was closed already, or that no row has this id.
  if (changed == 0) throw ShiftAlreadyClosed();
  // Read again so that the caller gets the row as stored, not the copy it passed in.
  co_return co_await tx.select(shifts).where(shifts.id.equals(closing.id)).getSingle();
}

Task<Shift> closeShift(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock, Shift shift,
                       double closingCash, std::optional<QString> notes, std::optional<QString> closedBy) {
  // For a shift that is already closed this still adds up its totals, but closeIn then throws and
  // nothing is overwritten.
  const ShiftSummary summary = co_await summarize(database, shift, windowEndOf(shift, *clock));
  const ShiftClosing closing{.id = shift.id,
                             .closedAt = clock->now(),
                             .closingCash = closingCash,
                             .expectedCash = summary.expectedCash().rupees(),
                             .notes = std::move(notes),
                             .closedBy = std::move(closedBy)};
  co_return co_await database->transaction([closing](Transaction tx) { return closeIn(std::move(tx), closing); });
}

Task<std::int64_t> openIn(Transaction tx, std::optional<QString> openedBy, double openingCash, QDateTime now) {
  const ShiftsTable& shifts = tables::shifts();
  // With a shift already open its id is returned, and the opening cash and name given here are not
  // used.
  if (const std::optional<Shift> open = co_await openShiftIn(tx)) co_return open->id;
  Task<std::int64_t> inserting =
      tx.insert(shifts, ShiftsCompanion::insert({.openedAt = now, .openingCash = openingCash, .openedBy = std::move(openedBy)}));
  co_return co_await std::move(inserting);
}

}  // namespace

// Opening cash of 500, cash sales of 2000, expenses of 300, refunds of 100 and supplier payments
// of 400 give 1700. Sales in other modes do not enter.
Money ShiftSummary::expectedCash() const {
  return Money::fromRupees(shift.openingCash) + cashSales - cashExpenses - cashRefunds - cashPaidToSuppliers;
}

// Empty until the cash has been counted. A negative result means cash is short: 1650 counted
// against 1700 expected gives -50.
std::optional<Money> ShiftSummary::variance() const {
  if (!shift.closingCash) return std::nullopt;
  return Money::fromRupees(*shift.closingCash) - expectedCash();
}

Stream<std::vector<Shift>> ShiftService::watchRecent() const {
  const ShiftsTable& shifts = database_->shifts();
  return database_->select(shifts).orderBy({shifts.id.desc()}).limit(kRecentShiftCount).watch();
}

Task<ShiftSummary> ShiftService::summary(Shift shift) const {
  // Worked out on its own line because the next one moves the shift away, and the order in which
  // arguments are evaluated is not fixed.
  const QDateTime windowEnd = windowEndOf(shift, *clock_);
  return summarize(database_, std::move(shift), windowEnd);
}

Task<Shift> ShiftService::close(Shift shift, double closingCash, std::optional<QString> notes,
                                std::optional<QString> closedBy) const {
  return closeShift(database_, clock_, std::move(shift), closingCash, std::move(notes), std::move(closedBy));
}

// Takes an executor so that it runs on the database or inside a transaction; openIn needs the
// latter for its check. If several shifts were open, the one with the highest id is returned.
Task<std::optional<Shift>> openShiftIn(DatabaseExecutor db) {
  const ShiftsTable& shifts = tables::shifts();
  Task<std::optional<Shift>> reading =
      db.select(shifts).where(shifts.closedAt.isNull()).orderBy({shifts.id.desc()}).limit(1).getSingleOrNull();
  co_return co_await std::move(reading);
}

Task<std::optional<Shift>> ShiftService::openShift() const { return openShiftIn(*database_); }

Stream<std::optional<Shift>> ShiftService::watchOpenShift() const {
  const ShiftsTable& shifts = tables::shifts();
  return database_->select(shifts)
      .where(shifts.closedAt.isNull())
      .orderBy({shifts.id.desc()})
      .limit(1)
      .watchSingleOrNull();
}

Task<std::int64_t> ShiftService::open(std::optional<QString> openedBy, double openingCash) const {
  // A local copy of the pointer keeps the database alive until this task ends, even if the service
  // goes first.
  auto database = database_;
  // Taken before the transaction, so the opening time is that of the request and not of any wait
  // for the database.
  const QDateTime now = clock_->now();
  // The check and the insert in one transaction: two confirms at once never open two shifts.
  Task<std::int64_t> opening =
      database->transaction([openedBy = std::move(openedBy), openingCash, now](Transaction tx) {
        return openIn(std::move(tx), openedBy, openingCash, now);
      });
  co_return co_await std::move(opening);
}

const Provider<std::shared_ptr<ShiftService>> shiftServiceProvider{
    "shiftServiceProvider", [](Ref& ref) {
      return std::make_shared<ShiftService>(ref.watch(appDatabaseProvider), ref.read(clockProvider));
    }};

const StreamProvider<std::optional<Shift>> openShiftProvider{
    "openShiftProvider", [](Ref& ref) { return ref.watch(shiftServiceProvider)->watchOpenShift(); }};

}  // namespace morvado
