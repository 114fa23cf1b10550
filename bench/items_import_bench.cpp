// What an items import costs over writing the same items straight through the
// raw SQLite C API: a 10,000-row items sheet (CSV, 20 categories) read, planned
// and applied into an empty catalogue (one transaction, a savepoint per row,
// an opening-stock movement per item), against one transaction of prepared
// inserts of the same categories and items.
//
//   build/bench/items_import_bench   prints both times, rows per second and the import/raw ratio (target: at most 3)
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/sqlite/sqlite_api.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace morvado;

constexpr int kRows = 10000;
constexpr int kCategories = 20;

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
  for (int i = 0; i < kRows; ++i) {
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
    if (done.created != kRows) throw std::logic_error("the import did not create every row");
    runTaskToCompletion(db->close());
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ItemsImport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class RawWriter {
 public:
  explicit RawWriter(const QString& file) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
    check(api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    for (const QString& statement : AppDatabase::schema().createStatements) execute(statement.toUtf8());
    category_ = prepare("INSERT INTO \"categories\" (\"name\") VALUES (?)");
    item_ = prepare("INSERT INTO \"items\" (\"name\", \"code\", \"category_id\", \"price\", \"stock_qty\", "
                    "\"tax_percent\", \"sort_order\") VALUES (?, ?, ?, ?, ?, ?, ?)");
  }
  ~RawWriter() {
    api_->finalize(category_);
    api_->finalize(item_);
    api_->closeV2(db_);
  }
  RawWriter(const RawWriter&) = delete;
  RawWriter& operator=(const RawWriter&) = delete;

  void writeAll() {
    execute("BEGIN");
    std::map<QString, std::int64_t> categoryIds;
    for (int i = 0; i < kRows; ++i) {
      const RowValues row = rowValues(i);
      auto found = categoryIds.find(row.category);
      if (found == categoryIds.end()) {
        bindText(category_, 1, row.category);
        stepAndReset(category_);
        found = categoryIds.emplace(row.category, api_->lastInsertRowid(db_)).first;
      }
      bindText(item_, 1, row.name);
      bindText(item_, 2, row.code);
      api_->bindInt64(item_, 3, found->second);
      api_->bindDouble(item_, 4, row.price);
      api_->bindDouble(item_, 5, row.stock);
      api_->bindDouble(item_, 6, row.tax);
      api_->bindInt64(item_, 7, i / kCategories + 1);
      stepAndReset(item_);
    }
    execute("COMMIT");
  }

 private:
  void execute(const QByteArray& sql) const {
    sqlite3_stmt* statement = prepare(sql.constData());
    check(api_->step(statement));
    api_->finalize(statement);
  }
  void check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_DONE) throw std::runtime_error(api_->errmsg(db_));
  }
  sqlite3_stmt* prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    check(api_->prepareV3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    return statement;
  }
  void bindText(sqlite3_stmt* statement, int index, const QString& text) const {
    api_->bindText16(statement, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  }
  void stepAndReset(sqlite3_stmt* statement) const {
    check(api_->step(statement));
    api_->reset(statement);
  }

  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* category_ = nullptr;
  sqlite3_stmt* item_ = nullptr;
};

void BM_RawItemsInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    {
      RawWriter writer(folder.filePath(QStringLiteral("raw.sqlite")));
      state.ResumeTiming();
      writer.writeAll();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RawItemsInsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto imported = seconds_.find("BM_ItemsImport/iterations:1/real_time");
    const auto raw = seconds_.find("BM_RawItemsInsert/iterations:1/real_time");
    if (imported != seconds_.end() && raw != seconds_.end() && raw->second > 0) {
      std::cout << "import/raw ratio: " << imported->second / raw->second << " (target: at most 3)\n";
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
