/*
 * Moves old bills from the live tables to the archive in batches and counts the bills on both
 * sides. archiveBillsBefore() repeats one-batch transactions until a batch finds nothing; each
 * batch reads its bills and their lines, copies them and then deletes the originals. The work sits
 * in free coroutines that hold their own share of the database, so a running task does not depend
 * on the service object.
 */
#include "features/billing/data/bill_archive_service.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/batch.h"
#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"

#include <utility>
#include <vector>

namespace morvado {

namespace {

// The bills and lines are read inside the transaction that moves them, so a void
// or customer change that lands between two batches is moved with the bill.
Task<int> archiveOneBatch(Transaction tx, std::shared_ptr<AppDatabase> database, QDateTime cutoff) {
  const auto& bills = database->bills();
  Task<std::vector<Bill>> readingBills = tx.select(bills)
                                             .where(bills.billDateTime.isSmallerThan(cutoff))
                                             .orderBy({bills.id.asc()})
                                             .limit(BillArchiveService::kBatchSize)
                                             .get();
  // Zero is the signal that ends the loop in archiveAllBefore().
  const std::vector<Bill> batch = co_await std::move(readingBills);
  if (batch.empty()) co_return 0;

  std::vector<std::int64_t> ids;
  ids.reserve(batch.size());
  for (const Bill& bill : batch) ids.push_back(bill.id);
  const auto& lines = database->billItems();
  Task<std::vector<BillItem>> readingLines =
      tx.select(lines).where(lines.billId.isIn(ids)).orderBy({lines.id.asc()}).get();
  const std::vector<BillItem> batchLines = co_await std::move(readingLines);

  // The copies are made before the deletes, from the rows read above. The captured references stay
  // valid because those rows live in this coroutine until the batch has been awaited.
  Task<void> copying = tx.batch([&database, &batch, &batchLines](Batch& copies) {
    for (const Bill& bill : batch) copies.insert(database->archivedBills(), archivedBillCompanionFromBill(bill));
    for (const BillItem& line : batchLines) {
      copies.insert(database->archivedBillItems(), archivedBillItemCompanionFromBillItem(line));
    }
  });
  co_await std::move(copying);
  // Lines go before their bills, so no remaining line points at a bill that is already deleted.
  // The same ids select both, which keeps the deletes to exactly what was copied.
  Task<int> deletingLines = tx.deleteWhere(lines, lines.billId.isIn(ids));
  co_await std::move(deletingLines);
  Task<int> deletingBills = tx.deleteWhere(bills, bills.id.isIn(ids));
  co_await std::move(deletingBills);
  co_return static_cast<int>(batch.size());
}

// No offset is needed, since moved bills leave the live table and the same query then finds the
// next ones. With 450 old bills the batches move 200, 200 and 50, and a fourth transaction finds
// none and ends the run with 450.
Task<int> archiveAllBefore(std::shared_ptr<AppDatabase> database, QDateTime cutoff) {
  int total = 0;
  while (true) {
    // The lambda passes its captures on as arguments, so the batch coroutine owns copies and does
    // not rely on the lambda staying alive.
    Task<int> moving = database->transaction(
        [database, cutoff](Transaction tx) { return archiveOneBatch(std::move(tx), database, cutoff); });
    const int moved = co_await std::move(moving);
    if (moved == 0) break;
    total += moved;
  }
  co_return total;
}

// The query must name its result column "c"; a missing row or a null counts as 0.
Task<std::int64_t> countOf(std::shared_ptr<AppDatabase> database, QString sql) {
  const CustomSelect count = database->customSelect(std::move(sql));
  Task<std::vector<QueryRow>> counting = count.get();
  const std::vector<QueryRow> rows = co_await std::move(counting);
  if (rows.empty()) co_return 0;
  co_return rows.front().read<std::optional<std::int64_t>>(QStringLiteral("c")).value_or(0);
}

Task<BillCounts> countBoth(std::shared_ptr<AppDatabase> database) {
  Task<std::int64_t> countingLive = countOf(database, QStringLiteral("SELECT COUNT(*) AS c FROM bills"));
  const std::int64_t active = co_await std::move(countingLive);
  Task<std::int64_t> countingArchived = countOf(database, QStringLiteral("SELECT COUNT(*) AS c FROM archived_bills"));
  const std::int64_t archived = co_await std::move(countingArchived);
  co_return BillCounts{.active = active, .archived = archived};
}

}  // namespace

BillArchiveService::BillArchiveService(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

Task<int> BillArchiveService::archiveBillsBefore(QDateTime cutoff) const {
  return archiveAllBefore(database_, std::move(cutoff));
}

Task<BillCounts> BillArchiveService::billCounts() const { return countBoth(database_); }

const Provider<std::shared_ptr<BillArchiveService>> billArchiveServiceProvider{
    "billArchiveServiceProvider",
    [](Ref& ref) { return std::make_shared<BillArchiveService>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
