// What an items import costs over writing the same items straight through the
// raw SQLite C API: a 10,000-row items sheet (CSV, 20 categories) read, planned
// and applied into an empty catalogue (one transaction, savepoints, an
// opening-stock movement per item, the stock notices), against one transaction
// of prepared inserts. The raw side opens its file as the register opens its
// own (write-ahead log, synchronous=FULL, the schema with its look-up indexes)
// and runs twice: the items' sheet columns only, and the same rows the import
// writes (every item column, each opening-stock movement).
//
//   build/bench/items_import_bench   prints the times, rows per second and both import/raw ratios (target: at most 3)
//
// Under callgrind a smaller sheet keeps the run short; each side alone, at two
// sizes, gives its instructions per row without the set-up:
//
//   valgrind --tool=callgrind --separate-threads=yes build/bench/items_import_bench --rows=3000 --benchmark_filter=BM_ItemsImport
//
// The import's own share is the main thread's runTaskToCompletion with the
// other threads' totals; the main thread also writes the sheet, outside the timing.
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"

#include "raw_sqlite_file.h"
#include "run_times_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace morvado;

constexpr int kDefaultRows = 10000;
constexpr int kCategories = 20;

// The sheet's rows; --rows=N sets it.
int rowCount = kDefaultRows;

struct RowValues {
  QString name, code, category;
  double price, stock, tax;
};

RowValues rowValues(int index) {
  return {QStringLiteral("Item %1").arg(index), QStringLiteral("SKU-%1").arg(index, 5, 10, QChar(u'0')),
          QStringLiteral("Category %1").arg(index % kCategories), 10.0 + index % 500, 1.0 + index % 90,
          index % 2 == 0 ? 5.0 : 18.0};
}

QString sheetText() {
  std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"),
                              QStringLiteral("RetailPrice"), QStringLiteral("Stock"), QStringLiteral("Tax%")}};
  for (int i = 0; i < rowCount; ++i) {
    const RowValues row = rowValues(i);
    rows.push_back({row.name, row.code, row.category, row.price, row.stock, row.tax});
  }
  return CsvText::write(rows);
}

Task<ItemImportResult> importSheet(std::shared_ptr<AppDatabase> db, QByteArray bytes) {
  SheetGrid grid = co_await ItemBulkIO::readGrid(std::move(bytes), false);
  ItemImportPlan plan = co_await ItemBulkIO::plan(*db, std::move(grid));
  co_return co_await ItemBulkIO::apply(*db, std::move(plan), {});
}

Task<void> openNow(std::shared_ptr<AppDatabase> db) {
  Task<std::vector<QueryRow>> opening = db->customSelect(QStringLiteral("SELECT 1")).get();
  co_await std::move(opening);
}

void BM_ItemsImport(benchmark::State& state) {
  const QByteArray bytes = sheetText().toUtf8();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("import.sqlite"))));
    runTaskToCompletion(openNow(db));
    state.ResumeTiming();
    const ItemImportResult done = runTaskToCompletion(importSheet(db, bytes));
    state.PauseTiming();
    if (done.created != rowCount) throw std::logic_error("the import did not create every row");
    runTaskToCompletion(db->close());
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(rowCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ItemsImport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the raw side writes.
enum class RawRows { sheetColumns, sameAsImport };

class RawWriter {
 public:
  RawWriter(const QString& file, RawRows rows) : raw_(file), rows_(rows) {
    raw_.execute("PRAGMA journal_mode = WAL");
    raw_.execute("PRAGMA synchronous = FULL");
    const DatabaseSchema schema = AppDatabase::schema();
    for (const QString& statement : schema.createStatements) raw_.execute(statement.toUtf8());
    for (const QString& statement : schema.lookupIndexStatements) raw_.execute(statement.toUtf8());
    category_ = raw_.prepare("INSERT INTO \"categories\" (\"name\") VALUES (?)");
    if (rows_ == RawRows::sheetColumns) {
      item_ = raw_.prepare("INSERT INTO \"items\" (\"name\", \"code\", \"category_id\", \"price\", \"stock_qty\", "
                           "\"tax_percent\", \"sort_order\") VALUES (?, ?, ?, ?, ?, ?, ?)");
      return;
    }
    item_ = raw_.prepare(
        "INSERT INTO \"items\" (\"name\", \"code\", \"category_id\", \"price\", \"stock_qty\", \"tax_percent\", "
        "\"sort_order\", \"id\", \"discount_percent\", \"discount_amount\", \"hsn_code\", \"image_path\", "
        "\"unlimited_stock\", \"is_active\", \"price_includes_tax\", \"sell_unit\", \"cost_price\", "
        "\"low_stock_threshold\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, NULL, NULL, 0, 1, 0, 'NOS', NULL, NULL)");
    movement_ = raw_.prepare(
        "INSERT INTO \"stock_movements\" (\"item_id\", \"change\", \"balance_after\", \"type\") VALUES (?, ?, ?, ?)");
  }
  RawWriter(const RawWriter&) = delete;
  RawWriter& operator=(const RawWriter&) = delete;

  // The rows' values are made beforehand, as the import's sheet is: the timing holds only the writing.
  void writeAll(const std::vector<RowValues>& values) {
    raw_.execute("BEGIN");
    std::map<QString, std::int64_t> categoryIds;
    for (int i = 0; i < rowCount; ++i) {
      const RowValues& row = values[static_cast<std::size_t>(i)];
      auto found = categoryIds.find(row.category);
      if (found == categoryIds.end()) {
        raw_.bindText(category_, 1, row.category);
        raw_.stepAndReset(category_);
        found = categoryIds.emplace(row.category, raw_.api().lastInsertRowid(raw_.handle())).first;
      }
      raw_.bindText(item_, 1, row.name);
      raw_.bindText(item_, 2, row.code);
      raw_.api().bindInt64(item_, 3, found->second);
      raw_.api().bindDouble(item_, 4, row.price);
      raw_.api().bindDouble(item_, 5, row.stock);
      raw_.api().bindDouble(item_, 6, row.tax);
      raw_.api().bindInt64(item_, 7, i / kCategories + 1);
      if (rows_ == RawRows::sheetColumns) {
        raw_.stepAndReset(item_);
        continue;
      }
      raw_.api().bindInt64(item_, 8, i + 1);
      raw_.stepAndReset(item_);
      raw_.api().bindInt64(movement_, 1, i + 1);
      raw_.api().bindDouble(movement_, 2, row.stock);
      raw_.api().bindDouble(movement_, 3, row.stock);
      raw_.bindText(movement_, 4, QStringLiteral("import"));
      raw_.stepAndReset(movement_);
    }
    raw_.execute("COMMIT");
  }

 private:
  RawSqliteFile raw_;
  RawRows rows_;
  sqlite3_stmt* category_ = nullptr;
  sqlite3_stmt* item_ = nullptr;
  sqlite3_stmt* movement_ = nullptr;
};

void BM_RawItemsInsert(benchmark::State& state, RawRows rows) {
  std::vector<RowValues> values;
  values.reserve(static_cast<std::size_t>(rowCount));
  for (int i = 0; i < rowCount; ++i) values.push_back(rowValues(i));
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    {
      RawWriter writer(folder.filePath(QStringLiteral("raw.sqlite")), rows);
      state.ResumeTiming();
      writer.writeAll(values);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(rowCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_RawItemsInsert, sheetColumns, RawRows::sheetColumns)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RawItemsInsert, sameAsImport, RawRows::sameAsImport)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  constexpr char kRowsFlag[] = "--rows=";
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kRowsFlag, sizeof(kRowsFlag) - 1) == 0) {
      rowCount = std::stoi(argv[i] + sizeof(kRowsFlag) - 1);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    const std::string import = "BM_ItemsImport/iterations:1/real_time";
    runs.printRatio("import/raw (sheet columns)", import, "BM_RawItemsInsert/sheetColumns/iterations:1/real_time", 3);
    runs.printRatio("import/raw (same rows)", import, "BM_RawItemsInsert/sameAsImport/iterations:1/real_time", 3);
  });
}
