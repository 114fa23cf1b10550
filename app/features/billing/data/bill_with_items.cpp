/*
 * Looks a bill up by id in the live tables first and falls back to the archive, converting
 * archived rows to the live types. Bill and lines are read by separate statements on the same
 * executor, so only a caller's transaction makes them one consistent view.
 */
#include "features/billing/data/bill_with_items.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"

namespace morvado {

namespace {

// Reached when the live table has no such id; none from here is therefore the final answer.
Task<std::optional<BillWithItems>> readArchived(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                                                std::int64_t billId) {
  const auto& bills = database->archivedBills();
  Task<std::optional<ArchivedBill>> readingBill =
      executor.select(bills).where(bills.id.equals(billId)).getSingleOrNull();
  const std::optional<ArchivedBill> bill = co_await std::move(readingBill);
  if (!bill) co_return std::nullopt;
  const auto& lines = database->archivedBillItems();
  // Ordering by id gives archived lines in the same order as the live read does.
  Task<std::vector<ArchivedBillItem>> readingLines =
      executor.select(lines).where(lines.billId.equals(billId)).orderBy({lines.id.asc()}).get();
  const std::vector<ArchivedBillItem> archivedLines = co_await std::move(readingLines);
  BillWithItems found{.bill = billFromArchived(*bill), .items = {}};
  found.items.reserve(archivedLines.size());
  // Lines are converted one by one in the order read, which keeps that order.
  for (const ArchivedBillItem& line : archivedLines) found.items.push_back(billItemFromArchived(line));
  co_return found;
}

}  // namespace

Task<std::optional<BillWithItems>> readBillWithItems(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                                                     std::int64_t billId) {
  const auto& bills = database->bills();
  Task<std::optional<Bill>> readingBill = executor.select(bills).where(bills.id.equals(billId)).getSingleOrNull();
  std::optional<Bill> bill = co_await std::move(readingBill);
  // The archive's answer is passed on whole, so the live lines are not queried for an archived
  // bill.
  if (!bill) {
    Task<std::optional<BillWithItems>> readingArchive = readArchived(executor, database, billId);
    co_return co_await std::move(readingArchive);
  }
  const auto& lines = database->billItems();
  Task<std::vector<BillItem>> readingLines =
      executor.select(lines).where(lines.billId.equals(billId)).orderBy({lines.id.asc()}).get();
  std::vector<BillItem> items = co_await std::move(readingLines);
  // A bill without lines is still found, with an empty list.
  co_return BillWithItems{.bill = std::move(*bill), .items = std::move(items)};
}

}  // namespace morvado
