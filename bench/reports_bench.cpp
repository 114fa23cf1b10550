// The reports over a register of 1,000,000 bills (two years, the older half archived, two lines a bill on
// average): the daily sales series of both years and a month's GST return (GSTR-1 data), each set against the
// same figures worked out by hand through the raw C API (the series by streaming the bills and summing per day,
// the return as one SQL statement), in the same run.
//
//   build/bench/reports_bench      builds the file once (REPORTS_BENCH_DB names it, default in the temporary
//                                  folder, reused while it holds the bills), prints the times and the two
//                                  ours/hand-written ratios (target: at most 1.5)
//
// Confirm a ratio with instruction counts, one benchmark at a time (the file built beforehand), then compare the
// inclusive cost of BillReads::dateWiseRevenue (ours, on the database's worker) with BM_DailySeriesRawSql's:
//   valgrind --tool=callgrind build/bench/reports_bench --benchmark_filter='BM_DailySeries/'
//   valgrind --tool=callgrind build/bench/reports_bench --benchmark_filter='BM_DailySeriesRawSql/'
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep -E 'dateWiseRevenue|BM_DailySeries'
// The same for the reports screen's first figures over both years (BM_FirstFiguresTwoYears against
// BM_FirstFiguresTwoYearsRawSql) and for every read of its tabs (BM_EveryTabReadTwoYears).
#include "core/database/app_database.h"
#include "core/utils/run_task.h"
#include "domain/gst_identification_number.h"
#include "domain/money.h"
#include "features/billing/data/bill_list_queries.h"
#include "features/gst/data/gst_returns.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/data/table_report.h"

#include "million_bills_file.h"
#include "raw_sqlite_file.h"
#include "run_times_reporter.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

namespace {

using namespace morvado;

const QTimeZone kIndia("Asia/Kolkata");
constexpr std::int64_t kIndiaOffset = millionbills::kIndiaOffset;
using millionbills::gstinOf;

// The file, built once per run at most, and the app's database over it, opened as the register opens it.
struct BenchFile {
  BenchFile() : file(millionbills::readyFile()) {
    db = std::make_shared<AppDatabase>(LazyConnection::forFile(file));
    runTaskToCompletion(BillListQueries::mergedBillsTotalCount(db->reports()));
  }
  ~BenchFile() { runTaskToCompletion(db->close()); }

  QString file;
  std::shared_ptr<AppDatabase> db;
};

std::unique_ptr<BenchFile> openFile;

BenchFile& bench() {
  if (!openFile) openFile = std::make_unique<BenchFile>();
  return *openFile;
}

const ReportRange kTwoYears = ReportRange::days(QDate(2023, 4, 1), QDate(2025, 3, 31), kIndia);
// The month in which the archive ends: both halves are read.
const ReportRange kMarch2024 = ReportRange::month(2024, 3, kIndia);

void BM_DailySeries(benchmark::State& state) {
  std::shared_ptr<AppDatabase> db = bench().db;
  std::size_t days = 0;
  for (auto _ : state) days = runTaskToCompletion(BillStorageQueries::dateWiseRevenue(db->reports(), kTwoYears)).size();
  state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_DailySeries)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// By hand, the simplest fast way: the two tables' counted bills streamed in date order through the raw C API
// and summed per day by India's fixed offset, each amount rounded to the paisa as the register rounds it.
void BM_DailySeriesRawSql(benchmark::State& state) {
  bench();
  RawSqliteFile raw(millionbills::fileName());
  const char* counted =
      "bill_date_time >= ?1 AND bill_date_time < ?2 AND (status IS NULL OR status != 'voided')";
  const QByteArray sql = QStringLiteral("SELECT bill_date_time, total_amount FROM bills WHERE %1 UNION ALL "
                                        "SELECT bill_date_time, total_amount FROM archived_bills WHERE %1")
                             .arg(QString::fromLatin1(counted))
                             .toUtf8();
  sqlite3_stmt* statement = raw.prepare(sql.constData());
  std::vector<std::pair<std::int64_t, std::int64_t>> days;
  for (auto _ : state) {
    const std::int64_t firstDay = (kTwoYears.fromSeconds() + kIndiaOffset) / 86400;
    std::vector<std::int64_t> paise(static_cast<std::size_t>((kTwoYears.toSeconds() + kIndiaOffset) / 86400 - firstDay));
    std::vector<bool> sold(paise.size());
    raw.api().bindInt64(statement, 1, kTwoYears.fromSeconds());
    raw.api().bindInt64(statement, 2, kTwoYears.toSeconds());
    while (raw.api().step(statement) == SQLITE_ROW) {
      const auto day =
          static_cast<std::size_t>((raw.api().columnInt64(statement, 0) + kIndiaOffset) / 86400 - firstDay);
      paise[day] += Money::fromRupees(raw.api().columnDouble(statement, 1)).paise();
      sold[day] = true;
    }
    raw.api().reset(statement);
    days.clear();
    for (std::size_t day = 0; day < paise.size(); ++day) {
      if (sold[day]) days.emplace_back(firstDay + static_cast<std::int64_t>(day), paise[day]);
    }
  }
  state.counters["days"] = static_cast<double>(days.size());

  // Both ways agree to the paisa.
  const std::vector<DayRevenue> ours = runTaskToCompletion(BillStorageQueries::dateWiseRevenue(*bench().db, kTwoYears));
  bool same = ours.size() == days.size();
  for (std::size_t i = 0; same && i < ours.size(); ++i) {
    same = QDate(1970, 1, 1).addDays(days[i].first) == ours[i].date && days[i].second == ours[i].totalRevenue.paise();
  }
  if (!same) state.SkipWithError("the daily series differ");
}
BENCHMARK(BM_DailySeriesRawSql)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Gstr1Month(benchmark::State& state) {
  std::shared_ptr<AppDatabase> db = bench().db;
  std::int64_t invoices = 0;
  for (auto _ : state) {
    const GstReturnData data = runTaskToCompletion(
        GstReturns::compute(db->reports(), kMarch2024, gstinOf("33AABCS1234F1Z"), QStringLiteral("33")));
    invoices = data.invoiceCount;
  }
  state.counters["invoices"] = static_cast<double>(invoices);
}
BENCHMARK(BM_Gstr1Month)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// By hand: one statement that scales each bill's lines to its total and sums the taxable value and the tax by
// buyer kind, place of supply, rate and HSN code, as the B2B, B2CS and HSN tables group them.
void BM_Gstr1MonthRawSql(benchmark::State& state) {
  bench();
  RawSqliteFile raw(millionbills::fileName());
  const char* half =
      "SELECT b.id AS bill, b.total_amount AS bill_total, b.customer_gstin AS gstin, "
      "COALESCE(b.place_of_supply, '33') AS pos, l.tax_percent AS rate, "
      "COALESCE(NULLIF(TRIM(l.hsn_code), ''), 'NA') AS hsn, i.sell_unit AS unit, "
      "COALESCE(l.stock_qty, l.quantity) AS qty, l.total AS total FROM %1 l JOIN %2 b ON b.id = l.bill_id "
      "LEFT JOIN items i ON i.id = l.item_id WHERE b.bill_date_time >= ?1 AND b.bill_date_time < ?2 "
      "AND (b.status IS NULL OR b.status != 'voided')";
  const QByteArray sql =
      (QStringLiteral("WITH lines AS (") +
       QString::fromLatin1(half).arg(QStringLiteral("bill_items"), QStringLiteral("bills")) +
       QStringLiteral(" UNION ALL ") +
       QString::fromLatin1(half).arg(QStringLiteral("archived_bill_items"), QStringLiteral("archived_bills")) +
       QStringLiteral("), scaled AS (SELECT *, total * bill_total / SUM(total) OVER (PARTITION BY bill) AS value "
                      "FROM lines) SELECT gstin IS NOT NULL AS registered, pos, rate, hsn, unit, SUM(qty), SUM(value), "
                      "SUM(value / (1 + rate / 100.0)) FROM scaled GROUP BY registered, pos, rate, hsn, unit"))
          .toUtf8();
  sqlite3_stmt* statement = raw.prepare(sql.constData());
  std::size_t groups = 0;
  for (auto _ : state) {
    groups = 0;
    raw.api().bindInt64(statement, 1, kMarch2024.fromSeconds());
    raw.api().bindInt64(statement, 2, kMarch2024.toSeconds());
    while (raw.api().step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(raw.api().columnDouble(statement, 7));
      ++groups;
    }
    raw.api().reset(statement);
  }
  state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_Gstr1MonthRawSql)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reports screen's first figures over both years (the Overview's tiles: the bills' sales and count, the item
// sold for most), and every read of its six tabs one after another, as its reading connection runs them.
void BM_FirstFiguresTwoYears(benchmark::State& state) {
  std::shared_ptr<AppDatabase> db = bench().db;
  for (auto _ : state) {
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::revenueAndCount(db->reports(), kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::topItemNameByRevenue(db->reports(), kTwoYears)));
  }
}
BENCHMARK(BM_FirstFiguresTwoYears)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// By hand: the same two figures as plain SQL over the bills and their lines.
void BM_FirstFiguresTwoYearsRawSql(benchmark::State& state) {
  bench();
  RawSqliteFile raw(millionbills::fileName());
  const char* counted = " WHERE b.bill_date_time >= ?1 AND b.bill_date_time < ?2 AND (b.status IS NULL OR "
                        "b.status != 'voided')";
  const QByteArray bills = QStringLiteral("SELECT COUNT(*), SUM(total_amount) FROM (SELECT total_amount FROM bills b%1 "
                                          "UNION ALL SELECT total_amount FROM archived_bills b%1)")
                               .arg(QLatin1String(counted))
                               .toUtf8();
  const QByteArray items =
      QStringLiteral("SELECT item_name, SUM(total) AS revenue FROM (SELECT l.item_name, l.total FROM bill_items l JOIN "
                     "bills b ON b.id = l.bill_id%1 UNION ALL SELECT l.item_name, l.total FROM archived_bill_items l "
                     "JOIN archived_bills b ON b.id = l.bill_id%1) GROUP BY item_name ORDER BY revenue DESC LIMIT 1")
          .arg(QLatin1String(counted))
          .toUtf8();
  sqlite3_stmt* statements[] = {raw.prepare(bills.constData()), raw.prepare(items.constData())};
  for (auto _ : state) {
    for (sqlite3_stmt* statement : statements) {
      raw.api().bindInt64(statement, 1, kTwoYears.fromSeconds());
      raw.api().bindInt64(statement, 2, kTwoYears.toSeconds());
      while (raw.api().step(statement) == SQLITE_ROW) benchmark::DoNotOptimize(raw.api().columnInt64(statement, 0));
      raw.api().reset(statement);
    }
  }
}
BENCHMARK(BM_FirstFiguresTwoYearsRawSql)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EveryTabReadTwoYears(benchmark::State& state) {
  std::shared_ptr<AppDatabase> db = bench().db;
  const DatabaseExecutor reports = db->reports();
  const ReportReaders bothReaders{reports, db->reportsBeside()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::revenueAndCount(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::topItemNameByRevenue(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::profitInRange(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::dateWiseRevenue(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::recentBillsInRange(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::categoryWiseSales(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::hsnSummaryInRange(bothReaders, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::inventoryTotals(reports)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::itemsLowestStock(reports)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::tenderBreakdown(reports, kTwoYears)));
    benchmark::DoNotOptimize(runTaskToCompletion(BillStorageQueries::topItemsByRevenue(reports, kTwoYears, 15)));
    benchmark::DoNotOptimize(runTaskToCompletion(tableReportInRange(bothReaders, kTwoYears)));
  }
}
BENCHMARK(BM_EveryTabReadTwoYears)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    openFile.reset();  // closed while the application object still stands
    runs.printRatio("daily series ours/hand-written", "BM_DailySeries/iterations:3/real_time",
                    "BM_DailySeriesRawSql/iterations:3/real_time", 1.5);
    runs.printRatio("GSTR-1 month ours/hand-written", "BM_Gstr1Month/iterations:3/real_time",
                    "BM_Gstr1MonthRawSql/iterations:3/real_time", 1.5);
    runs.printRatio("first figures, two years, ours/hand-written", "BM_FirstFiguresTwoYears/iterations:3/real_time",
                    "BM_FirstFiguresTwoYearsRawSql/iterations:3/real_time", 1.5);
  });
}
