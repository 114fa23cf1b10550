// The custom export: the CSV text of each chosen report and its file name. The sales reports cover the range
// (voided bills only in the bills report, marked "VOID"); the master-data lists are the whole catalogue, customer
// list or category list. Dates are local to the range's time zone. Several reports are read in one snapshot, so
// the files of one export agree with each other.
//
//   std::vector<BuiltReport> files = co_await CustomReportExport::buildSelected(
//       executor, {CustomReportType::bills, CustomReportType::dailySales}, range, today);
//   files[0].name == "bills_20250101_20250131.csv"
#pragma once

#include "core/database/database_executor.h"
#include "core/database/sqlite_session.h"
#include "features/reports/data/custom_report_type.h"
#include "features/reports/data/report_range.h"

#include <QDate>
#include <QString>

#include <set>
#include <vector>

namespace morvado {

struct BuiltReport {
  QString csv;
  QString name;  // the file name, ".csv" included
};

class CustomReportExport {
 public:
  CustomReportExport() = delete;

  // In declaration order; nothing when one of them fails. `today` names the master-data files.
  static Task<std::vector<BuiltReport>> buildSelected(DatabaseExecutor executor, std::set<CustomReportType> chosen,
                                                      ReportRange range, QDate today);
  static Task<QString> buildCsv(DatabaseExecutor executor, CustomReportType type, ReportRange range);
  // The same on the database's worker.
  static QString csvOf(SqliteSession& session, CustomReportType type, const ReportRange& range);

  // A sales report: its base, "_" and the range's dateStamp(); a master-data list: its base, "_" and today as yyyyMMdd.
  static QString fileBaseName(CustomReportType type, const ReportRange& range, QDate today);
  // "custom_reports_" + the range's stamp + ".zip".
  static QString multiExportZipName(const ReportRange& range);
};

}  // namespace morvado
