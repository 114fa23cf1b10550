/*
 * Reads, counts, voids and corrects saved bills through free coroutines that BillRepository's
 * methods merely start. Each coroutine owns a share of the database and catches errors itself,
 * turning them into an empty or false result. Voiding runs in layers: voidBillOf opens the
 * transaction and sorts the errors, while voidInTransaction does the checks and then writes stock,
 * status and customer totals. Because all of those writes go through one transaction, an exception
 * in any step undoes the others.
 */
#include "features/billing/data/bill_repository.h"

#include "core/logging/app_log.h"
#include "core/database/generated/sales_returns_table.h"
#include "features/billing/data/bill_list_queries.h"
#include "features/inventory/data/stock_ledger.h"

#include <algorithm>
#include <utility>

namespace morvado {

namespace {

// Surrounding blanks are cut before the emptiness test, so "  " gives none and " late order "
// gives "late order".
std::optional<QString> trimmedOrNull(const QString& text) {
  QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// An unknown id and a failed read both come back as none; only the log entry tells them apart.
Task<std::optional<BillWithItems>> fetchBillWithItems(std::shared_ptr<AppDatabase> database, std::int64_t billId) {
  try {
    Task<std::optional<BillWithItems>> reading = readBillWithItems(*database, database, billId);
    // The await sits inside the try, so an error thrown while the query runs reaches the catch
    // below.
    co_return co_await std::move(reading);
  } catch (...) {
    AppLog::w(QStringLiteral("Error fetching bill with items"), std::current_exception(), StackTrace::current());
  }
  co_return std::nullopt;
}

Task<std::vector<Bill>> fetchAllBills(std::shared_ptr<AppDatabase> database, int limit, int offset) {
  try {
    // An offset of -20 is raised to 0 here, while the limit is passed on as given.
    Task<std::vector<Bill>> reading = BillListQueries::mergedBillsRecentPaged(*database, limit, std::max(offset, 0));
    co_return co_await std::move(reading);
  } catch (...) {
    AppLog::w(QStringLiteral("Error fetching all bills"), std::current_exception(), StackTrace::current());
  }
  co_return std::vector<Bill>{};
}

// A result of 0 means either an empty history or a failed count, so callers cannot take it as
// proof that no bills exist.
Task<std::int64_t> countAllBills(std::shared_ptr<AppDatabase> database) {
  try {
    Task<std::int64_t> counting = BillListQueries::mergedBillsTotalCount(*database);
    co_return co_await std::move(counting);
  } catch (...) {
    AppLog::w(QStringLiteral("Error fetching bill count"), std::current_exception(), StackTrace::current());
  }
  co_return 0;
}

// Travels by value through the coroutines and the transaction's lambda, so it does not depend on
// the caller's variables while the void is suspended.
struct VoidRequest {
  std::int64_t billId;
  QString reason;
  std::optional<QString> voidedBy;
  QDateTime voidedAt;
};

// The bill as it was before the void, or none when there is nothing to void.
// Checked here, inside the transaction that writes, so two voids of one bill
// never both put its stock back, and a return saved meanwhile is seen.
Task<std::optional<Bill>> voidInTransaction(Transaction tx, std::shared_ptr<AppDatabase> database,
                                            VoidRequest request, bool reverseCustomer) {
  const auto& bills = database->bills();
  Task<std::optional<Bill>> readingBill = tx.select(bills).where(bills.id.equals(request.billId)).getSingleOrNull();
  std::optional<Bill> bill = co_await std::move(readingBill);
  // Leaving here writes nothing. The select looks at the live table alone, so a bill found only in
  // the archive also ends here.
  if (!bill || bill->status == QString::fromLatin1(kVoidedBillStatus)) co_return std::nullopt;

  const auto& returns = database->salesReturns();
  // Whether a return exists is all that matters, so one row is enough.
  Task<std::vector<SalesReturn>> readingReturns =
      tx.select(returns).where(returns.originalBillId.equals(request.billId)).limit(1).get();
  const std::vector<SalesReturn> earlier = co_await std::move(readingReturns);
  // Throwing, rather than returning none, keeps a refusal apart from "nothing to void"; voidBillOf
  // lets this type through to the caller.
  if (!earlier.empty()) throw BillVoidRefused("This bill has a sales return and cannot be voided");

  // What the sale took, ingredients too, goes back as it was taken, whatever the recipe says now.
  Task<std::vector<QueryRow>> readingTaken = tx.customSelect(QStringLiteral("SELECT item_id, change FROM stock_movements "
                                                                            "WHERE type = ? AND ref_id = ? ORDER BY id"),
                                                             {StockMovementType(StockMovementType::sale).storageCode(),
                                                              request.billId})
                                                 .get();
  const std::vector<QueryRow> taken = co_await std::move(readingTaken);
  // The two ways of restoring stock exclude each other: with recorded movements this block is
  // skipped, and without any the loop after it has nothing to walk.
  if (taken.empty()) {
    // A bill written before its movements were kept: its lines go back by the recipe.
    const auto& lines = database->billItems();
    Task<std::vector<BillItem>> readingLines =
        tx.select(lines).where(lines.billId.equals(request.billId)).orderBy({lines.id.asc()}).get();
    const std::vector<BillItem> items = co_await std::move(readingLines);
    for (const BillItem& line : items) {
      if (!line.itemId) continue;  // a typed line moved no stock
      // The stock quantity wins over the billed one where the line has it: quantity 2 with
      // stockQty 0.5 puts back 0.5, and quantity 2 without stockQty puts back 2.
      Task<void> puttingBack = StockLedger::adjustWithRecipe(tx, {.itemId = *line.itemId,
                                                                  .delta = line.stockQty.value_or(line.quantity),
                                                                  .type = StockMovementType::voided,
                                                                  .refId = request.billId,
                                                                  .note = request.reason,
                                                                  .staffName = request.voidedBy});
      co_await std::move(puttingBack);
    }
  }
  // Each movement is reversed by its opposite, so a change of -3 goes back as +3. Ingredients have
  // movements of their own in this list, which is why plain adjust is used: adjustWithRecipe would
  // put them back a second time.
  for (const QueryRow& movement : taken) {
    Task<std::optional<double>> puttingBack =
        StockLedger::adjust(tx, {.itemId = movement.read<std::int64_t>(QStringLiteral("item_id")),
                                 .delta = -movement.read<double>(QStringLiteral("change")),
                                 .type = StockMovementType::voided,
                                 .refId = request.billId,
                                 .note = request.reason,
                                 .staffName = request.voidedBy});
    co_await std::move(puttingBack);
  }

  BillsCompanion voided{.status = QString::fromLatin1(kVoidedBillStatus),
                        .voidedAt = request.voidedAt,
                        .voidReason = trimmedOrNull(request.reason),
                        .voidedBy = request.voidedBy};
  // Filtering by id is enough, since the status was already checked inside this same transaction.
  Task<int> updating = tx.update(bills, std::move(voided), bills.id.equals(request.billId));
  co_await std::move(updating);
  // The customer's spend and points go back with the void or not at all.
  if (reverseCustomer) {
    // The repository is built on `tx` so that its writes join the transaction. It gets the row as
    // read before the void.
    Task<void> reversing = CustomerRepository(tx).reverseBill(*bill);
    co_await std::move(reversing);
  }
  // This copy still carries the status from before the void; voidBillOf only asks whether it is
  // there.
  co_return bill;
}

// `customers` serves purely as a switch here: a null pointer skips the customer's totals, and
// otherwise voidInTransaction builds its own repository on the transaction.
Task<bool> voidBillOf(std::shared_ptr<AppDatabase> database, std::shared_ptr<const CustomerRepository> customers,
                      VoidRequest request) {
  try {
    Task<std::optional<Bill>> voiding =
        database->transaction([database, request, reverseCustomer = customers != nullptr](Transaction tx) {
          return voidInTransaction(std::move(tx), database, request, reverseCustomer);
        });
    const std::optional<Bill> voided = co_await std::move(voiding);
    // False without a log entry means there was nothing to void; false after a failure is logged
    // below.
    co_return voided.has_value();
  } catch (const BillVoidRefused&) {
    // This handler has to stand before the catch-all, which would otherwise log the refusal and
    // reduce it to false, losing the sentence for the user.
    throw;
  } catch (...) {
    AppLog::w(QStringLiteral("Error voiding bill"), std::current_exception(), StackTrace::current());
  }
  co_return false;
}

Task<bool> updateCustomerOf(std::shared_ptr<AppDatabase> database, std::int64_t billId,
                            std::optional<std::int64_t> customerId, QString name, QString phone, QDateTime now) {
  try {
    const auto& bills = database->bills();
    BillsCompanion changes{.customerName = trimmedOrNull(name),
                           .customerPhone = trimmedOrNull(phone),
                           .customerId = customerId,
                           .isModified = true,
                           .modifiedAt = now};
    Task<int> updating = database->update(bills, std::move(changes), bills.id.equals(billId));
    // The await binds tighter than the comparison, so the number of updated rows is tested. An id
    // missing from the live table updates 0 rows and gives false.
    co_return co_await std::move(updating) > 0;
  } catch (...) {
    AppLog::w(QStringLiteral("Error updating bill customer info"), std::current_exception(), StackTrace::current());
  }
  co_return false;
}

}  // namespace

BillRepository::BillRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock)
    : database_(std::move(database)), clock_(std::move(clock)) {}

// The coroutine gets its own share of the database instead of `this`, so a read under way does not
// need the repository to stay alive.
Task<std::optional<BillWithItems>> BillRepository::getBillWithItems(std::int64_t billId) const {
  return fetchBillWithItems(database_, billId);
}

Task<std::vector<Bill>> BillRepository::getAllBills(int limit, int offset) const {
  return fetchAllBills(database_, limit, offset);
}

Task<std::int64_t> BillRepository::getTotalBillCount() const { return countAllBills(database_); }

Task<bool> BillRepository::voidBill(std::int64_t billId, std::shared_ptr<const CustomerRepository> customers,
                                    QString reason, std::optional<QString> voidedBy) const {
  // The time of the void is taken at this call, before the transaction opens.
  return voidBillOf(
      database_, std::move(customers),
      {.billId = billId, .reason = std::move(reason), .voidedBy = std::move(voidedBy), .voidedAt = clock_->now()});
}

Task<bool> BillRepository::updateBillCustomerInfo(std::int64_t billId, std::optional<std::int64_t> customerId,
                                                  QString name, QString phone) const {
  return updateCustomerOf(database_, billId, customerId, std::move(name), std::move(phone), clock_->now());
}

const Provider<std::shared_ptr<BillRepository>> billRepositoryProvider{
    "billRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<BillRepository>(ref.watch(appDatabaseProvider), ref.watch(clockProvider));
    },
    Disposal::AutoDispose};

}  // namespace morvado
