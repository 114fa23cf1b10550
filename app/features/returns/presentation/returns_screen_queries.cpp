/*
 * Finds the bill that a typed text names, and the items on it that may be returned in fractions.
 * findBillIdForReturn is the entry for typed text: it hands whole numbers to findBillIdByNumber
 * and searches invoice and credit-note numbers for the rest. Both searches cover live and archived
 * bills in one query and yield a single id or none. fractionalItemsOf works on the lines of a bill
 * already loaded.
 */
#include "features/returns/presentation/returns_screen_queries.h"

#include "core/database/generated/items_table.h"
#include "domain/sell_unit.h"

namespace morvado {

Task<std::optional<std::int64_t>> findBillIdByNumber(std::shared_ptr<AppDatabase> database, std::int64_t number) {
  // The id counts only for a bill without a number: typing 12 does not find bill id 12 if that
  // bill carries number 3. ORDER BY and LIMIT apply to the whole union, so the highest id wins
  // across both tables.
  Task<std::vector<QueryRow>> reading =
      database
          ->customSelect(QStringLiteral("SELECT id FROM bills WHERE bill_number = ? OR (bill_number IS NULL AND id = ?) "
                                        "UNION ALL SELECT id FROM archived_bills WHERE bill_number = ? "
                                        "OR (bill_number IS NULL AND id = ?) ORDER BY id DESC LIMIT 1"),
                         {SqlValue(number), SqlValue(number), SqlValue(number), SqlValue(number)}, {QStringLiteral("bills"), QStringLiteral("archived_bills")})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front().read<std::int64_t>(QStringLiteral("id"));
}

Task<std::optional<std::int64_t>> findBillIdForReturn(std::shared_ptr<AppDatabase> database, QString typed) {
  const QString text = typed.trimmed();
  bool digits = false;
  const std::int64_t number = text.toLongLong(&digits);
  // A text that fits a 64-bit integer is settled here, and a miss gives none without trying
  // invoice numbers. Digits too long for that go on as text.
  if (digits) co_return co_await findBillIdByNumber(database, number);
  const SqlValue document(text.toUpper());
  // The union takes its column names from the first SELECT, so original_bill_id is read back as
  // "id". Sorting by note first lets an invoice on bill 12 win over a credit note pointing to bill
  // 90.
  Task<std::vector<QueryRow>> reading =
      database
          // An invoice of that number before a credit note of it.
          ->customSelect(QStringLiteral("SELECT id, 0 AS note FROM bills WHERE UPPER(invoice_no) = ? UNION ALL "
                                        "SELECT id, 0 FROM archived_bills WHERE UPPER(invoice_no) = ? UNION ALL "
                                        "SELECT original_bill_id, 1 FROM sales_returns WHERE UPPER(credit_note_no) = ? "
                                        "AND original_bill_id IS NOT NULL ORDER BY note, id DESC LIMIT 1"),
                         {document, document, document},
                         {QStringLiteral("bills"), QStringLiteral("archived_bills"), QStringLiteral("sales_returns")})
          .get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front().read<std::int64_t>(QStringLiteral("id"));
}

Task<std::set<std::int64_t>> fractionalItemsOf(std::shared_ptr<AppDatabase> database, std::vector<BillItem> lines) {
  std::vector<std::int64_t> ids;
  for (const BillItem& line : lines) {
    // Lines with no linked item have no sell unit to look up, so they never count as fractional.
    if (line.itemId) ids.push_back(*line.itemId);
  }
  std::set<std::int64_t> fractional;
  if (ids.empty()) co_return fractional;
  const ItemsTable& items = database->items();
  Task<std::vector<Item>> reading = database->select(items).where(items.id.isIn(ids)).get();
  const std::vector<Item> rows = co_await std::move(reading);
  // An item row that no longer exists is not in the result and so is not reported as fractional.
  for (const Item& item : rows) {
    if (sellUnitFromStorage(item.sellUnit).isDecimal) fractional.insert(item.id);
  }
  co_return fractional;
}

}  // namespace morvado
