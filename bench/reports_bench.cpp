// The reports over a register of 1,000,000 bills (two years, the older half archived, two lines a bill on
// average): the daily sales series of both years and a month's GST return (GSTR-1 data), each set against the
// same aggregation written by hand as one SQL statement and run through the raw C API, in the same run.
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
#include "core/database/app_database.h"
#include "core/utils/run_task.h"
#include "domain/gst_identification_number.h"
#include "features/gst/data/gst_returns.h"
#include "features/reports/data/bill_storage_queries.h"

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

constexpr int kBills = 1'000'000;
constexpr int kBillsPerTransaction = 10'000;
constexpr int kItems = 300;
constexpr std::int64_t kSecondsApart = 63;  // 1,000,000 bills over two years
// 1 April 2023, midnight in India.
constexpr std::int64_t kFirstBill = 1680287400;
constexpr std::int64_t kIndiaOffset = 19800;

const QTimeZone kIndia("Asia/Kolkata");
const double kRates[] = {0, 5, 12, 18, 28};
const char* const kUnits[] = {"NOS", "KGS", "LTR"};
const char* const kModes[] = {"Cash", "UPI", "Card"};
const char* const kBuyers[] = {"29AAGCB7383J1Z", "33AAACR5055K1Z", "27AAPFU0939F1Z"};

// A GSTIN with its check character.
QString gstinOf(const char* firstFourteen) {
  const QString head = QString::fromLatin1(firstFourteen);
  return head + gstinCheckCharacter(head);
}

QString benchFile() {
  const QByteArray given = qgetenv("REPORTS_BENCH_DB");
  if (!given.isEmpty()) return QString::fromLocal8Bit(given);
  return QDir::temp().filePath(QStringLiteral("morvado_reports_bench.sqlite"));
}

double itemPrice(int item) { return 10.0 + (item * 37) % 490 + (item % 4) * 0.25; }

// The register's schema, then the bills written straight through the C API: the older half into the archive.
void buildFile(const QString& file) {
  QFile::remove(file);
  RawSqliteFile raw(file);
  raw.execute("PRAGMA journal_mode = WAL");
  const DatabaseSchema schema = AppDatabase::schema();
  raw.execute("BEGIN");
  for (const QString& statement : schema.createStatements) raw.execute(statement.toUtf8());
  for (const QString& statement : schema.lookupIndexStatements) raw.execute(statement.toUtf8());
  raw.execute(QByteArray("PRAGMA user_version = ") + QByteArray::number(schema.version));
  sqlite3_stmt* item = raw.prepare(
      "INSERT INTO items (id, name, category_id, price, tax_percent, hsn_code, sell_unit, cost_price) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 1; i <= kItems; ++i) {
    raw.api().bindInt64(item, 1, i);
    raw.bindText(item, 2, QStringLiteral("Item %1").arg(i));
    raw.api().bindInt64(item, 3, 1 + i % 10);
    raw.api().bindDouble(item, 4, itemPrice(i));
    raw.api().bindDouble(item, 5, kRates[i % 5]);
    raw.bindText(item, 6, QStringLiteral("%1").arg(1000 + i % 40));
    raw.bindText(item, 7, QString::fromLatin1(kUnits[i % 3]));
    raw.api().bindDouble(item, 8, itemPrice(i) * 0.7);
    raw.stepAndReset(item);
  }
  raw.execute("COMMIT");

  const char* billColumns =
      " (id, bill_date_time, total_amount, tax_amount, payment_mode, bill_number, status, customer_gstin, "
      "place_of_supply, invoice_no) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  const char* lineColumns =
      " (bill_id, item_id, item_name, item_price, tax_percent, quantity, total, hsn_code, cost_price) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  sqlite3_stmt* bill[2] = {raw.prepare((QByteArray("INSERT INTO bills") + billColumns).constData()),
                           raw.prepare((QByteArray("INSERT INTO archived_bills") + billColumns).constData())};
  sqlite3_stmt* line[2] = {raw.prepare((QByteArray("INSERT INTO bill_items") + lineColumns).constData()),
                           raw.prepare((QByteArray("INSERT INTO archived_bill_items") + lineColumns).constData())};
  const SqliteApi& api = raw.api();
  const QString buyers[] = {gstinOf(kBuyers[0]), gstinOf(kBuyers[1]), gstinOf(kBuyers[2])};
  for (int first = 0; first < kBills; first += kBillsPerTransaction) {
    raw.execute("BEGIN");
    for (int i = first; i < first + kBillsPerTransaction; ++i) {
      const int archived = i < kBills / 2 ? 1 : 0;
      const std::int64_t id = i + 1;
      std::int64_t totalPaise = 0;
      std::int64_t taxPaise = 0;
      for (int l = 0; l < 1 + i % 3; ++l) {
        const int itemId = 1 + (i * 7 + l * 13) % kItems;
        const double quantity = itemId % 3 == 1 ? 0.5 + (i % 7) * 0.25 : 1 + (i + l) % 3;
        const std::int64_t paise = Money::fromRupees(itemPrice(itemId) * quantity).paise();
        const double rate = kRates[itemId % 5];
        totalPaise += paise;
        taxPaise += paise - static_cast<std::int64_t>(paise / (1 + rate / 100));
        sqlite3_stmt* insert = line[archived];
        api.bindInt64(insert, 1, id);
        api.bindInt64(insert, 2, itemId);
        raw.bindText(insert, 3, QStringLiteral("Item %1").arg(itemId));
        api.bindDouble(insert, 4, itemPrice(itemId));
        api.bindDouble(insert, 5, rate);
        api.bindDouble(insert, 6, quantity);
        api.bindDouble(insert, 7, Money::fromPaise(paise).rupees());
        raw.bindText(insert, 8, QStringLiteral("%1").arg(1000 + itemId % 40));
        api.bindDouble(insert, 9, itemPrice(itemId) * 0.7);
        raw.stepAndReset(insert);
      }
      if (i % 5 == 0) totalPaise = totalPaise * 95 / 100;  // a bill discount
      sqlite3_stmt* insert = bill[archived];
      api.bindInt64(insert, 1, id);
      api.bindInt64(insert, 2, kFirstBill + i * kSecondsApart);
      api.bindDouble(insert, 3, Money::fromPaise(totalPaise).rupees());
      api.bindDouble(insert, 4, Money::fromPaise(taxPaise).rupees());
      raw.bindText(insert, 5, QString::fromLatin1(kModes[i % 3]));
      api.bindInt64(insert, 6, 1 + i % 1400);
      if (i % 97 == 0) {
        raw.bindText(insert, 7, QStringLiteral("voided"));
      } else {
        api.bindNull(insert, 7);
      }
      if (i % 10 == 0) {
        raw.bindText(insert, 8, buyers[i % 3]);
      } else {
        api.bindNull(insert, 8);
      }
      raw.bindText(insert, 9, i % 7 == 0 ? QStringLiteral("29") : QStringLiteral("33"));
      raw.bindText(insert, 10, QStringLiteral("INV/%1").arg(id, 7, 10, QChar(u'0')));
      raw.stepAndReset(insert);
    }
    raw.execute("COMMIT");
  }
  raw.execute("ANALYZE");
}

// A file of an older schema is built again rather than migrated, so every run reads the same tables.
bool fileHoldsTheBills(const QString& file) {
  if (!QFileInfo::exists(file)) return false;
  RawSqliteFile raw(file);
  sqlite3_stmt* version = raw.prepare("PRAGMA user_version");
  if (raw.api().step(version) != SQLITE_ROW || raw.api().columnInt64(version, 0) != AppDatabase::schema().version) {
    return false;
  }
  sqlite3_stmt* count = raw.prepare("SELECT (SELECT COUNT(*) FROM bills) + (SELECT COUNT(*) FROM archived_bills)");
  if (raw.api().step(count) != SQLITE_ROW) return false;
  return raw.api().columnInt64(count, 0) == kBills;
}

// The file, built once per run at most, and the app's database over it, opened as the register opens it.
struct BenchFile {
  BenchFile() : file(benchFile()) {
    if (!fileHoldsTheBills(file)) {
      std::cerr << "building " << file.toStdString() << " ...\n";
      buildFile(file);
    }
    db = std::make_shared<AppDatabase>(LazyConnection::forFile(file));
    runTaskToCompletion(BillStorageQueries::mergedBillsTotalCount(db->reports()));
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

// By hand: one statement, days by India's fixed offset, paise as the register rounds them.
void BM_DailySeriesRawSql(benchmark::State& state) {
  bench();
  RawSqliteFile raw(benchFile());
  const QString paise = QStringLiteral(
      "CAST(ROUND(total_amount * 100 + (CASE WHEN total_amount < 0 THEN -1e-7 ELSE "
      "1e-7 END)) AS INTEGER)");
  const QByteArray sql =
      QStringLiteral(
          "SELECT (bill_date_time + %1) / 86400 AS day, SUM(%2) FROM (SELECT bill_date_time, total_amount "
          "FROM bills WHERE bill_date_time >= ?1 AND bill_date_time < ?2 AND (status IS NULL OR status != "
          "'voided') UNION ALL SELECT bill_date_time, total_amount FROM archived_bills WHERE bill_date_time "
          ">= ?1 AND bill_date_time < ?2 AND (status IS NULL OR status != 'voided')) GROUP BY day ORDER BY day")
          .arg(kIndiaOffset)
          .arg(paise)
          .toUtf8();
  sqlite3_stmt* statement = raw.prepare(sql.constData());
  std::vector<std::pair<std::int64_t, std::int64_t>> days;
  for (auto _ : state) {
    days.clear();
    raw.api().bindInt64(statement, 1, kTwoYears.fromSeconds());
    raw.api().bindInt64(statement, 2, kTwoYears.toSeconds());
    while (raw.api().step(statement) == SQLITE_ROW) {
      days.emplace_back(raw.api().columnInt64(statement, 0), raw.api().columnInt64(statement, 1));
    }
    raw.api().reset(statement);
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
  RawSqliteFile raw(benchFile());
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

}  // namespace

int main(int argc, char** argv) {
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    openFile.reset();  // closed while the application object still stands
    runs.printRatio("daily series ours/hand-written", "BM_DailySeries/iterations:3/real_time",
                    "BM_DailySeriesRawSql/iterations:3/real_time", 1.5);
    runs.printRatio("GSTR-1 month ours/hand-written", "BM_Gstr1Month/iterations:3/real_time",
                    "BM_Gstr1MonthRawSql/iterations:3/real_time", 1.5);
  });
}
