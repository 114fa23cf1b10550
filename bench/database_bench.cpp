// What the typed table layer costs over the raw SQLite C API: 100,000 bills with
// 5 lines each, written both ways in the same run (batches of 1,000 bills, one
// transaction each), and how soon a watch query over bills has the new value
// after a commit.
//
//   build/bench/database_bench      prints both times and the typed/raw ratio (target: at most 1.5)
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace morvado;

constexpr int kBills = 100000;
constexpr int kLinesPerBill = 5;
constexpr int kBillsPerTransaction = 1000;

// The same values for both ways of writing.
struct BillValues {
  std::int64_t id;
  QDateTime billDateTime;
  double totalAmount;
  double taxAmount;
  QString paymentMode;
  std::optional<QString> customerName;
  std::int64_t billNumber;
  QString orderType;
};

struct LineValues {
  std::int64_t billId;
  std::int64_t itemId;
  QString itemName;
  double itemPrice;
  double taxPercent;
  double quantity;
  double total;
};

const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1717200000);

BillValues billValues(int index) {
  return {index + 1,
          kStart.addSecs(index * 30),
          100.0 + index % 500,
          5.0 + index % 7,
          index % 4 == 0 ? QStringLiteral("UPI") : QStringLiteral("Cash"),
          index % 3 == 0 ? std::optional<QString>(QStringLiteral("Customer %1").arg(index % 977)) : std::nullopt,
          index + 1,
          QStringLiteral("takeaway")};
}

LineValues lineValues(int bill, int line) {
  const double price = 10.0 + (bill + line) % 90;
  return {bill + 1, 1 + (bill * 7 + line) % 400, QStringLiteral("Item %1").arg((bill * 7 + line) % 400),
          price, 5.0, 1.0 + line % 3, price * (1.0 + line % 3)};
}

BillsCompanion billRecord(const BillValues& bill) {
  return BillsCompanion::insert(bill.totalAmount, bill.paymentMode,
                                {.id = bill.id,
                                 .billDateTime = bill.billDateTime,
                                 .taxAmount = bill.taxAmount,
                                 .customerName = bill.customerName,
                                 .billNumber = bill.billNumber,
                                 .orderType = bill.orderType});
}

BillItemsCompanion lineRecord(const LineValues& line) {
  return BillItemsCompanion::insert(line.billId, line.itemName, line.itemPrice, line.taxPercent, line.quantity,
                                    line.total, {.itemId = line.itemId});
}

Task<void> writeTyped(std::shared_ptr<AppDatabase> db) {
  for (int first = 0; first < kBills; first += kBillsPerTransaction) {
    Task<void> writing = db->batch([&db, first](Batch& batch) {
      for (int bill = first; bill < first + kBillsPerTransaction; ++bill) {
        batch.insert(db->bills(), billRecord(billValues(bill)));
        for (int line = 0; line < kLinesPerBill; ++line) batch.insert(db->billItems(), lineRecord(lineValues(bill, line)));
      }
    });
    co_await std::move(writing);
  }
}

Task<void> openNow(std::shared_ptr<AppDatabase> db) {
  const CustomSelect probe = db->customSelect(QStringLiteral("SELECT 1"));
  Task<std::vector<QueryRow>> opening = probe.get();
  co_await std::move(opening);
}

void BM_TypedLayer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("typed.sqlite"))));
    runTaskToCompletion(openNow(db));
    state.ResumeTiming();
    runTaskToCompletion(writeTyped(db));
    state.PauseTiming();
    runTaskToCompletion(db->close());
    state.ResumeTiming();
  }
  state.counters["rows"] = kBills * (1 + kLinesPerBill);
}
BENCHMARK(BM_TypedLayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw way, through the same loaded SQLite functions.
class RawWriter {
 public:
  explicit RawWriter(const QString& file) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
    check(api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    for (const QString& statement : AppDatabase::schema().createStatements) execute(statement.toUtf8());
    bill_ = prepare("INSERT INTO \"bills\" (\"id\", \"bill_date_time\", \"total_amount\", \"tax_amount\", "
                    "\"payment_mode\", \"customer_name\", \"bill_number\", \"order_type\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    line_ = prepare("INSERT INTO \"bill_items\" (\"bill_id\", \"item_id\", \"item_name\", \"item_price\", "
                    "\"tax_percent\", \"quantity\", \"total\") VALUES (?, ?, ?, ?, ?, ?, ?)");
  }
  ~RawWriter() {
    api_->finalize(bill_);
    api_->finalize(line_);
    api_->closeV2(db_);
  }

  void writeAll() {
    for (int first = 0; first < kBills; first += kBillsPerTransaction) {
      execute("BEGIN");
      for (int bill = first; bill < first + kBillsPerTransaction; ++bill) {
        const BillValues values = billValues(bill);
        api_->bindInt64(bill_, 1, values.id);
        api_->bindInt64(bill_, 2, values.billDateTime.toMSecsSinceEpoch() / 1000);
        api_->bindDouble(bill_, 3, values.totalAmount);
        api_->bindDouble(bill_, 4, values.taxAmount);
        bindText(bill_, 5, values.paymentMode);
        if (values.customerName) {
          bindText(bill_, 6, *values.customerName);
        } else {
          api_->bindNull(bill_, 6);
        }
        api_->bindInt64(bill_, 7, values.billNumber);
        bindText(bill_, 8, values.orderType);
        stepAndReset(bill_);
        for (int line = 0; line < kLinesPerBill; ++line) {
          const LineValues item = lineValues(bill, line);
          api_->bindInt64(line_, 1, item.billId);
          api_->bindInt64(line_, 2, item.itemId);
          bindText(line_, 3, item.itemName);
          api_->bindDouble(line_, 4, item.itemPrice);
          api_->bindDouble(line_, 5, item.taxPercent);
          api_->bindDouble(line_, 6, item.quantity);
          api_->bindDouble(line_, 7, item.total);
          stepAndReset(line_);
        }
      }
      execute("COMMIT");
    }
  }

 private:
  void check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_DONE) throw std::runtime_error(api_->errmsg(db_));
  }
  sqlite3_stmt* prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    check(api_->prepareV3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    return statement;
  }
  void execute(const QByteArray& sql) const {
    sqlite3_stmt* statement = prepare(sql.constData());
    check(api_->step(statement));
    api_->finalize(statement);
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
  sqlite3_stmt* bill_ = nullptr;
  sqlite3_stmt* line_ = nullptr;
};

void BM_RawSqlite(benchmark::State& state) {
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
  state.counters["rows"] = kBills * (1 + kLinesPerBill);
}
BENCHMARK(BM_RawSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a bill's commit coming back to the UI loop to the watch delivering it.
struct WatchLatency {
  std::optional<Completer<void>> nextValue;
  std::chrono::steady_clock::time_point delivered;
};

Task<double> commitThenWatch(std::shared_ptr<AppDatabase> db, WatchLatency* latency, int index) {
  latency->nextValue.emplace();
  Task<std::int64_t> inserting = db->insert(db->bills(), billRecord(billValues(index)));
  co_await std::move(inserting);
  const auto committed = std::chrono::steady_clock::now();
  co_await latency->nextValue->task();
  co_return std::chrono::duration<double>(latency->delivered - committed).count();
}

void BM_WatchRerunAfterCommit(benchmark::State& state) {
  QTemporaryDir folder;
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("watch.sqlite"))));
  WatchLatency latency;
  const auto& bills = db->bills();
  Subscription watch = db->select(bills).orderBy({bills.id.desc()}).limit(20).watch().listen(
      [&latency](const std::vector<Bill>&) {
        latency.delivered = std::chrono::steady_clock::now();
        if (latency.nextValue) latency.nextValue->complete();
      });
  runTaskToCompletion(openNow(db));
  int index = 0;
  for (auto _ : state) state.SetIterationTime(runTaskToCompletion(commitThenWatch(db, &latency, index++)));
  watch.cancel();
  runTaskToCompletion(db->close());
}
BENCHMARK(BM_WatchRerunAfterCommit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Prints the typed/raw ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto typed = seconds_.find("BM_TypedLayer/iterations:1/real_time");
    const auto raw = seconds_.find("BM_RawSqlite/iterations:1/real_time");
    if (typed != seconds_.end() && raw != seconds_.end() && raw->second > 0) {
      std::cout << "typed/raw ratio: " << typed->second / raw->second << "\n";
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
