/*
 * Pages through and counts live and archived bills by joining both tables with UNION ALL. The page
 * query builds its rows inside the session job and hands them back type-erased in a
 * StatementResult, while the count uses an ordinary custom select.
 */
#include "features/billing/data/bill_storage_queries.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

// Both halves of the union select this one list, so each column must exist in both tables.
const char kSummaryColumns[] =
    "id, bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, customer_name, customer_phone, "
    "customer_id, original_bill_id, is_modified, modified_at, bill_number, status, void_reason, staff_name, "
    "invoice_no, customer_gstin, place_of_supply";

QString mergedPageSql() {
  const QString columns = QString::fromLatin1(kSummaryColumns);
  // ORDER BY and LIMIT apply to the whole union, so a page can mix live and archived bills.
  return QStringLiteral(
             "SELECT %1 FROM bills UNION ALL SELECT %1 FROM archived_bills "
             "ORDER BY bill_date_time DESC, id DESC LIMIT ? OFFSET ?")
      .arg(columns);
}

}  // namespace

// In SQLite a negative limit means no limit.
Task<std::vector<Bill>> BillStorageQueries::mergedBillsRecentPaged(DatabaseExecutor executor, int limit, int offset) {
  // The rows become bills on the worker, as typed selects do.
  SessionJob select = [sql = mergedPageSql(), limit, offset](SqliteSession& session) {
    detail::TableRowsSink<BillsTable> sink;
    session.select(sql, {toSqlValue(limit), toSqlValue(offset)}, sink);
    StatementResult result;
    result.mapped = std::move(sink.rows);
    return result;
  };
  Task<StatementResult> selecting = executor.runSelect(std::move(select));
  StatementResult result = co_await std::move(selecting);
  // The cast must name exactly the type of the sink's rows, or it throws.
  co_return std::any_cast<std::vector<Bill>>(std::move(result.mapped));
}

Task<std::int64_t> BillStorageQueries::mergedBillsTotalCount(DatabaseExecutor executor) {
  const CustomSelect count = executor.customSelect(QStringLiteral(
      "SELECT COUNT(*) AS c FROM (SELECT id FROM bills UNION ALL SELECT id FROM archived_bills) AS merged"));
  Task<std::vector<QueryRow>> counting = count.get();
  const std::vector<QueryRow> rows = co_await std::move(counting);
  if (rows.empty()) co_return 0;
  co_return rows.front().read<std::optional<std::int64_t>>(QStringLiteral("c")).value_or(0);
}

}  // namespace morvado
