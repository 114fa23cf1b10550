/*
 * Runs one sales report on a database file and prints it as indented JSON. The arguments are
 * checked in full first, then the query name picks a function that runs the storage query and
 * turns its rows into JSON, keeping the keys in the order written. Wrong arguments end with the
 * bad-input status before the database is opened; an exception from opening or querying it ends
 * with the failed status.
 */
#include "report_command.h"

#include "existing_database.h"
#include "posctl_command.h"

#include "core/utils/run_task.h"
#include "features/reports/data/bill_storage_queries.h"

#include <nlohmann/json.hpp>

#include <QDate>

#include <iostream>
#include <limits>

namespace posctl {

namespace {

using namespace morvado;
using Json = nlohmann::ordered_json;

constexpr const char* kReportUsage =
    "usage: posctl report <db> --from <YYYY-MM-DD> --to <YYYY-MM-DD> --query daily|tender|hsn|top|profit\n";

// Sums go into the JSON as decimal text, not as numbers, so a reader does not get them through
// binary floating point. Counts, quantities and percentages stay numbers.
std::string money(Money amount) { return amount.decimalText(); }

// Gives no value for text in another form and for days that do not exist, such as 2025-02-30.
std::optional<QDate> dayOf(const std::string& text) {
  const QDate day = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return day;
}

Json dailyJson(DatabaseExecutor db, const ReportRange& range) {
  // Starting from an explicit array makes a range without rows print as [] and not as null; the
  // other list reports do the same.
  Json rows = Json::array();
  for (const DayRevenue& day : runTaskToCompletion(BillStorageQueries::dateWiseRevenue(db, range))) {
    rows.push_back({{"date", day.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                    {"totalRevenue", money(day.totalRevenue)}});
  }
  return rows;
}

Json tenderJson(DatabaseExecutor db, const ReportRange& range) {
  Json rows = Json::array();
  for (const TenderTotal& tender : runTaskToCompletion(BillStorageQueries::tenderBreakdown(db, range))) {
    rows.push_back(
        {{"paymentMode", tender.paymentMode.toStdString()}, {"count", tender.count}, {"total", money(tender.total)}});
  }
  return rows;
}

Json hsnJson(DatabaseExecutor db, const ReportRange& range) {
  Json rows = Json::array();
  for (const HsnSummaryRow& row : runTaskToCompletion(BillStorageQueries::hsnSummaryInRange(db, range))) {
    rows.push_back({{"hsnCode", row.hsnCode.toStdString()},
                    {"totalQuantity", row.totalQuantity},
                    {"totalTaxableValue", money(row.totalTaxableValue)},
                    {"totalTaxAmount", money(row.totalTaxAmount)},
                    {"finalTotal", money(row.finalTotal)},
                    {"taxPercent", row.taxPercent}});
  }
  return rows;
}

Json topJson(DatabaseExecutor db, const ReportRange& range) {
  Json rows = Json::array();
  // The query wants a row limit; the largest int stands for no limit, so the report is not cut to
  // a few top items.
  const int every = std::numeric_limits<int>::max();
  for (const TopItemSalesRow& row : runTaskToCompletion(BillStorageQueries::topItemsByRevenue(db, range, every))) {
    rows.push_back({{"itemName", row.itemName.toStdString()},
                    {"totalQuantity", row.totalQuantity},
                    {"revenue", money(row.revenue)}});
  }
  return rows;
}

Json profitJson(DatabaseExecutor db, const ReportRange& range) {
  const ProfitSummary profit = runTaskToCompletion(BillStorageQueries::profitInRange(db, range));
  // A single object, unlike the lists of the other reports. Net profit and margin are worked out
  // by the summary's own methods, not stored beside the other figures.
  return {
      {"netSales", money(profit.netSales)},
      {"billCount", profit.billCount},
      {"cogs", money(profit.cogs)},
      {"returnsNet", money(profit.returnsNet)},
      {"expenses", money(profit.expenses)},
      {"missing", profit.missing},
      {"netProfit", money(profit.netProfit())},
      {"marginPercent", profit.marginPercent()},
  };
}

}  // namespace

int runReportCommand(const std::vector<std::string>& arguments) {
  const auto options = readOptions(arguments, 1, {"from", "to", "query"});
  // All three options are required, and the at() calls below depend on it: they run outside the
  // try block, and at() throws for a missing key.
  if (!options || options->size() != 3) {
    std::cerr << kReportUsage;
    return kBadInput;
  }
  const std::optional<QDate> first = dayOf(options->at("from"));
  const std::optional<QDate> last = dayOf(options->at("to"));
  // Equal dates pass, so a report over a single day gives the same date twice.
  if (!first || !last || *last < *first) {
    std::cerr << "posctl report: give --from and --to as YYYY-MM-DD, --to not before --from\n";
    return kBadInput;
  }
  // Each function has the same signature, so a new report needs its function and an entry here,
  // and its name added to the usage text.
  const std::map<std::string, Json (*)(DatabaseExecutor, const ReportRange&)> queries{
      {"daily", dailyJson}, {"tender", tenderJson}, {"hsn", hsnJson}, {"top", topJson}, {"profit", profitJson}};
  const auto query = queries.find(options->at("query"));
  if (query == queries.end()) {
    std::cerr << kReportUsage;
    return kBadInput;
  }
  try {
    const ExistingDatabase open(arguments[0]);
    // The JSON text is complete before it is written, so a query that throws leaves standard
    // output empty. The database object is declared inside the try block, so it outlives the query
    // and failures to open it are reported too.
    std::cout << query->second(open.db()->reports(), ReportRange::days(*first, *last)).dump(2) << '\n';
  } catch (const std::exception& error) {
    std::cerr << "posctl report: " << error.what() << '\n';
    return kFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
