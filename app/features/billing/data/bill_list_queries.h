// The register's list of saved bills: live and archived bills together (a bill id names one bill, in bills or in
// archived_bills), voided ones included, newest first; bills of one second newest id first, so pages never overlap.
// Summary rows: id, time, amounts, payment mode, customer, numbers, status, void reason, staff and GST fields; the
// other fields empty. Each page is read in one snapshot of the database (core/database/read_snapshot.h).
//
//   std::vector<Bill> page = co_await BillListQueries::mergedBillsRecentPaged(executor, 100, 200);
//
// The executor is the app's database (container.read(appDatabaseProvider)) or a transaction to join. Nothing is
// caught: a database error fails the task.
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/bills_table.h"
#include "core/database/sql_value.h"
#include "core/database/sqlite_session.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

class BillListQueries {
 public:
  BillListQueries() = delete;

  // An offset past the end or a limit of 0 gives none.
  static Task<std::vector<Bill>> mergedBillsRecentPaged(DatabaseExecutor executor, int limit, int offset);
  static Task<std::int64_t> mergedBillsTotalCount(DatabaseExecutor executor);

  // On the database's worker: the summary rows of the bills that `where` selects (a WHERE clause both tables take,
  // its values given once for each table), newest first; the last argument is the most rows to give.
  static std::vector<Bill> summaryRows(SqliteSession& session, const QString& where,
                                       const std::vector<SqlValue>& arguments);
};

}  // namespace morvado
