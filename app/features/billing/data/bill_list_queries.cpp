/*
 * Reads live and archived bills as one list by joining both tables in a single SQL statement. The
 * paged list and the total each open a snapshot and query inside it, while summaryRows() runs in
 * the session its caller already has. Both list readers share one statement builder, so their
 * columns and order agree.
 */
#include "features/billing/data/bill_list_queries.h"

#include "core/database/read_snapshot.h"
#include "core/database/select_query.h"

#include <variant>

namespace morvado {

namespace {

const char kBillSummaryColumns[] =
    "id, bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, customer_name, customer_phone, "
    "customer_id, original_bill_id, is_modified, modified_at, bill_number, status, void_reason, staff_name, "
    "invoice_no, customer_gstin, place_of_supply";

// The union matches columns by position, so both halves take the same list. The sort and the limit
// apply to the joined rows, and the limit is the last placeholder.
QString summaryUnion(const QString& where) {
  const QString columns = QString::fromLatin1(kBillSummaryColumns);
  return QStringLiteral(
             "SELECT %1 FROM bills %2 UNION ALL SELECT %1 FROM archived_bills %2 "
             "ORDER BY bill_date_time DESC, id DESC LIMIT ?")
      .arg(columns, where);
}

std::vector<Bill> summaryBills(SqliteSession& session, const QString& sql, const std::vector<SqlValue>& arguments) {
  detail::TableRowsSink<BillsTable> sink;
  session.select(sql, arguments, sink);
  return std::move(sink.rows);
}

}  // namespace

Task<std::vector<Bill>> BillListQueries::mergedBillsRecentPaged(DatabaseExecutor executor, int limit, int offset) {
  return readInSnapshot<std::vector<Bill>>(std::move(executor), [limit, offset](SqliteSession& session) {
    // The offset follows the limit in both text and arguments: limit 100 with offset 200 gives the
    // 201st to the 300th bill.
    return summaryBills(session, summaryUnion(QString()) + QStringLiteral(" OFFSET ?"),
                        {toSqlValue(limit), toSqlValue(offset)});
  });
}

Task<std::int64_t> BillListQueries::mergedBillsTotalCount(DatabaseExecutor executor) {
  return readInSnapshot<std::int64_t>(std::move(executor), [](SqliteSession& session) {
    std::int64_t count = 0;
    forEachRow(session,
               QStringLiteral("SELECT COUNT(*) FROM (SELECT id FROM bills UNION ALL SELECT id FROM archived_bills)"),
               {}, [&count](std::vector<SqlValue>& row) { count = std::get<std::int64_t>(row[0]); });
    return count;
  });
}

// A condition with one value needs it twice, then the limit: "WHERE customer_id = ?" for customer
// 7 and at most 50 rows takes 7, 7, 50.
std::vector<Bill> BillListQueries::summaryRows(SqliteSession& session, const QString& where,
                                               const std::vector<SqlValue>& arguments) {
  return summaryBills(session, summaryUnion(where), arguments);
}

}  // namespace morvado
