/*
 * Reads bills and kitchen tickets on a session the caller provides. Live and archived bills sit in
 * two tables, so the full list reads both in the same order and merges them into one. Tickets are
 * fetched in fixed-size groups of bill ids, then sorted and freed of duplicates.
 */
#include "features/reports/data/bill_reads.h"

#include "core/database/archived_bill_mappers.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/read_snapshot.h"
#include "core/database/select_query.h"
#include "features/billing/data/bill_list_queries.h"
#include "features/reports/data/report_values.h"

#include <algorithm>

namespace morvado {

namespace {

// Well under the 999 bound values of older SQLite builds; every chunk has exactly this many, so the statement is
// prepared once.
constexpr std::size_t kKotBillIdsPerStatement = 500;

// Must match the ORDER BY in billsInDateRange, since std::merge needs both inputs sorted by the
// very comparison it is given. Equal times are settled by the higher id.
bool newerBill(const Bill& a, const Bill& b) {
  if (a.billDateTime != b.billDateTime) return a.billDateTime > b.billDateTime;
  return a.id > b.id;
}

}  // namespace

std::vector<Bill> BillReads::recentBillsInRange(SqliteSession& session, const ReportRange& range) {
  std::vector<SqlValue> arguments = rangeArguments(range);
  // The row limit goes last, behind the bounds of the range.
  arguments.push_back(toSqlValue(50));
  return BillListQueries::summaryRows(session, QStringLiteral("WHERE bill_date_time >= ? AND bill_date_time < ?"),
                                      arguments);
}

std::vector<Bill> BillReads::billsInDateRange(SqliteSession& session, const ReportRange& range) {
  // One pair of bounds, for the two marks in the condition; both statements use the same list.
  const std::vector<SqlValue> arguments = rangeArguments(range, 1);
  const QString order = QStringLiteral(
      " WHERE bill_date_time >= ? AND bill_date_time < ? "
      "ORDER BY bill_date_time DESC, id DESC");
  detail::TableRowsSink<BillsTable> live;
  session.select(QStringLiteral("SELECT * FROM bills") + order, arguments, live);
  detail::TableRowsSink<ArchivedBillsTable> archived;
  session.select(QStringLiteral("SELECT * FROM archived_bills") + order, arguments, archived);

  std::vector<Bill> fromArchive;
  fromArchive.reserve(archived.rows.size());
  for (const ArchivedBill& row : archived.rows) fromArchive.push_back(billFromArchived(row));
  std::vector<Bill> bills;
  bills.reserve(live.rows.size() + fromArchive.size());
  // Takes the newer front row of the two lists each time, so no further sort is needed. The rows
  // are moved, and live.rows and fromArchive are not used afterwards.
  std::merge(std::make_move_iterator(live.rows.begin()), std::make_move_iterator(live.rows.end()),
             std::make_move_iterator(fromArchive.begin()), std::make_move_iterator(fromArchive.end()),
             std::back_inserter(bills), newerBill);
  return bills;
}

std::vector<KotTicket> BillReads::kotTicketsForBills(SqliteSession& session, const std::vector<std::int64_t>& billIds) {
  std::vector<KotTicket> tickets;
  if (billIds.empty()) return tickets;
  QStringList marks;
  for (std::size_t i = 0; i < kKotBillIdsPerStatement; ++i) marks.push_back(QStringLiteral("?"));
  const QString sql = QStringLiteral("SELECT * FROM kot_tickets WHERE bill_id IN (%1)").arg(marks.join(u','));
  // With 1200 ids this runs three times: 500, 500, then the last 200 followed by 300 repeats of
  // the final id.
  for (std::size_t first = 0; first < billIds.size(); first += kKotBillIdsPerStatement) {
    std::vector<SqlValue> chunk;
    chunk.reserve(kKotBillIdsPerStatement);
    for (std::size_t i = first; i < first + kKotBillIdsPerStatement; ++i) {
      // The last chunk repeats its last id to fill the statement; IN takes a value once.
      chunk.push_back(toSqlValue(billIds[std::min(i, billIds.size() - 1)]));
    }
    detail::TableRowsSink<KotTicketsTable> sink;
    session.select(sql, chunk, sink);
    std::move(sink.rows.begin(), sink.rows.end(), std::back_inserter(tickets));
  }
  // A ticket appears once however often its bill was named.
  std::sort(tickets.begin(), tickets.end(), [](const KotTicket& a, const KotTicket& b) { return a.id < b.id; });
  // std::unique removes only neighbours, so it relies on the sort above. Copies arise when one
  // bill id falls into two chunks, for instance at positions 10 and 700.
  tickets.erase(
      std::unique(tickets.begin(), tickets.end(), [](const KotTicket& a, const KotTicket& b) { return a.id == b.id; }),
      tickets.end());
  return tickets;
}

}  // namespace morvado
