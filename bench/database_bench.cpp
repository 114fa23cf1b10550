// What the typed table layer costs over the raw SQLite C API: 100,000 bills with
// 5 lines each, written both ways in the same run (batches of 1,000 bills, one
// transaction each); 100,000 bills read back both ways, with the UI thread's busy
// time during the typed read; one bill's lines among 1,000,000 lines, with the
// look-up index and without; and how soon a watch query over bills has the new
// value after a commit.
//
//   build/bench/database_bench      prints the times, the typed/raw ratios (target: at most 1.5) and the
//                                   UI thread's busy time during the typed read (target: under 16 ms)
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/database_connection.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"

#include "raw_sqlite_file.h"
#include "run_times_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace morvado;

// Has to stay a whole multiple of kBillsPerTransaction: both write loops fill every batch to the
// end, so 100,500 would write 101,000 bills while the row counters and the read checks still
// expected 100,500.
constexpr int kBills = 100000;
constexpr int kLinesPerBill = 5;
constexpr int kBillsPerTransaction = 1000;
// The read file: the same 100,000 bills with 10 lines each, 1,000,000 lines.
constexpr int kLinesPerReadBill = 10;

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

// A fixed start instead of the clock, so every run writes the same dates.
const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1717200000);

// Depends on the index alone, so both ways of writing get identical bills. Index 3 gives id and
// bill number 4, kStart plus 90 seconds, total 103, tax 8, "Cash" and "Customer 3"; index 4 gives
// "UPI" and no customer.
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

// Sets the same eight columns as RawWriter's bill insert; a column added on one side alone would
// skew the ratio.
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

// Takes the shared pointer by value, so the coroutine keeps the database alive while it is
// suspended. Each batch is awaited before the next is started.
Task<void> writeTyped(std::shared_ptr<AppDatabase> db) {
  for (int first = 0; first < kBills; first += kBillsPerTransaction) {
    // The reference to db points into this coroutine's frame, which stays in place until the batch
    // has been awaited below.
    Task<void> writing = db->batch([&db, first](Batch& batch) {
      for (int bill = first; bill < first + kBillsPerTransaction; ++bill) {
        batch.insert(db->bills(), billRecord(billValues(bill)));
        for (int line = 0; line < kLinesPerBill; ++line) batch.insert(db->billItems(), lineRecord(lineValues(bill, line)));
      }
    });
    co_await std::move(writing);
  }
}

// Runs a query that reads no table and waits for its row, so that the work a connection does on
// its first statement is over before a benchmark starts timing.
Task<void> openNow(std::shared_ptr<AppDatabase> db) {
  const CustomSelect probe = db->customSelect(QStringLiteral("SELECT 1"));
  Task<std::vector<QueryRow>> opening = probe.get();
  co_await std::move(opening);
}

void BM_TypedLayer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Declared before the database, so it is destroyed after it and the file's folder outlasts the
    // connection.
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("typed.sqlite"))));
    runTaskToCompletion(openNow(db));
    state.ResumeTiming();
    runTaskToCompletion(writeTyped(db));
    state.PauseTiming();
    runTaskToCompletion(db->close());
    state.ResumeTiming();
  }
  // Bills and lines together: 100,000 × 6 = 600,000.
  state.counters["rows"] = kBills * (1 + kLinesPerBill);
}
// The iteration count and the real-time setting become part of the run's name, which main looks up
// as text; change them here and there together.
BENCHMARK(BM_TypedLayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw way, through the same loaded SQLite functions.
class RawWriter {
 public:
  // The tables come from the app's own create statements, so both sides write to the same
  // definitions; the look-up index statements are not run. The inserts are prepared last because
  // SQLite resolves table names when it prepares.
  explicit RawWriter(const QString& file) : raw_(file) {
    for (const QString& statement : AppDatabase::schema().createStatements) raw_.execute(statement.toUtf8());
    bill_ = raw_.prepare("INSERT INTO \"bills\" (\"id\", \"bill_date_time\", \"total_amount\", \"tax_amount\", "
                    "\"payment_mode\", \"customer_name\", \"bill_number\", \"order_type\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    line_ = raw_.prepare("INSERT INTO \"bill_items\" (\"bill_id\", \"item_id\", \"item_name\", \"item_price\", "
                    "\"tax_percent\", \"quantity\", \"total\") VALUES (?, ?, ?, ?, ?, ?, ?)");
  }

  void writeAll(int linesPerBill = kLinesPerBill) {
    for (int first = 0; first < kBills; first += kBillsPerTransaction) {
      raw_.execute("BEGIN");
      for (int bill = first; bill < first + kBillsPerTransaction; ++bill) {
        // Made inside the timed loop, as writeTyped does it, so the cost of making the values
        // falls on both sides of the ratio.
        const BillValues values = billValues(bill);
        raw_.api().bindInt64(bill_, 1, values.id);
        // The column holds whole seconds, which is how RawReader turns it back into a date.
        raw_.api().bindInt64(bill_, 2, values.billDateTime.toMSecsSinceEpoch() / 1000);
        raw_.api().bindDouble(bill_, 3, values.totalAmount);
        raw_.api().bindDouble(bill_, 4, values.taxAmount);
        raw_.bindText(bill_, 5, values.paymentMode);
        if (values.customerName) {
          raw_.bindText(bill_, 6, *values.customerName);
        } else {
          // SQLite keeps a statement's bindings over a reset, so the null is bound outright;
          // otherwise index 1, which has no customer, could be stored with index 0's "Customer 0".
          raw_.api().bindNull(bill_, 6);
        }
        raw_.api().bindInt64(bill_, 7, values.billNumber);
        raw_.bindText(bill_, 8, values.orderType);
        raw_.stepAndReset(bill_);
        for (int line = 0; line < linesPerBill; ++line) {
          const LineValues item = lineValues(bill, line);
          raw_.api().bindInt64(line_, 1, item.billId);
          raw_.api().bindInt64(line_, 2, item.itemId);
          raw_.bindText(line_, 3, item.itemName);
          raw_.api().bindDouble(line_, 4, item.itemPrice);
          raw_.api().bindDouble(line_, 5, item.taxPercent);
          raw_.api().bindDouble(line_, 6, item.quantity);
          raw_.api().bindDouble(line_, 7, item.total);
          raw_.stepAndReset(line_);
        }
      }
      raw_.execute("COMMIT");
    }
  }
  void execute(const QByteArray& sql) const { raw_.execute(sql); }

 private:
  RawSqliteFile raw_;
  // Both statements belong to raw_'s connection and are reused for every row; they are of use only
  // while raw_ lives.
  sqlite3_stmt* bill_ = nullptr;
  sqlite3_stmt* line_ = nullptr;
};

void BM_RawSqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    {
      // The inner block ends the writer's life while the timer is paused, so neither its set-up
      // nor its closing is measured, and its file is closed before the folder goes.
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

// The file both reads use: written once, raw, on first use.
const QString& readFile() {
  // Static, so the folder lasts until the program ends and the path stays good for every benchmark
  // that reads it. It must come before the path, whose initialiser uses it.
  static QTemporaryDir folder;
  // The writer is destroyed when this initialiser returns, so its connection is gone before a
  // reader opens the file. Callers ask for the path ahead of their timed loops, which keeps the
  // writing of 1,100,000 rows out of the figures.
  static const QString file = [] {
    const QString path = folder.filePath(QStringLiteral("read.sqlite"));
    RawWriter writer(path);
    writer.writeAll(kLinesPerReadBill);
    // SQLite starts a new file with user_version 0; this sets it before the typed layer opens the
    // file.
    writer.execute("PRAGMA user_version = 24");
    return path;
  }();
  return file;
}

// Counts processor time of the calling thread only: waiting adds nothing, nor does work on other
// threads. Both readings of a difference must therefore be taken on the same thread.
double uiThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Negative until BM_ReadTyped has run; main then leaves its line out, as when a filter skips that
// benchmark.
double uiBusyMilliseconds = -1;

// Every bill as a Bill row through the typed layer; the UI thread's CPU time is its busy time.
void BM_ReadTyped(benchmark::State& state) {
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(readFile()));
  runTaskToCompletion(openNow(db));
  double busy = 0;
  for (auto _ : state) {
    const double before = uiThreadCpuSeconds();
    std::vector<Bill> bills = runTaskToCompletion(db->select(db->bills()).get());
    // Overwritten in each iteration, so the figure reported is the last read's, not an average.
    busy = uiThreadCpuSeconds() - before;
    state.PauseTiming();
    if (bills.size() != static_cast<std::size_t>(kBills)) throw std::runtime_error("the typed read lost bills");
    // Frees the 100,000 rows while the timer is paused; BM_ReadRaw does the same.
    bills = {};
    state.ResumeTiming();
  }
  uiBusyMilliseconds = busy * 1000;
  state.counters["ui_busy_ms"] = uiBusyMilliseconds;
  runTaskToCompletion(db->close());
}
BENCHMARK(BM_ReadTyped)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows built by hand from the SQLite columns.
class RawReader {
 public:
  explicit RawReader(const QString& file) : api_(loadSqliteApi(defaultSqliteLibraryNames())) {
    api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    // The persistent flag tells SQLite that the statement will be kept and reused, here once for
    // each iteration.
    api_->prepareV3(db_, "SELECT * FROM \"bills\"", -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
  }
  ~RawReader() {
    // The statement goes first, since closeV2 puts off the real closing while a statement is still
    // open.
    api_->finalize(select_);
    api_->closeV2(db_);
  }

  // Reads columns 0 to 26 by position, so the numbers must follow the table's column order; a
  // column added in the middle shifts all those after it. The payment mode is dereferenced without
  // a check, which relies on every bill having one, as billValues ensures.
  std::vector<Bill> readAll() const {
    std::vector<Bill> bills;
    while (api_->step(select_) == SQLITE_ROW) {
      bills.push_back(Bill{
          .id = api_->columnInt64(select_, 0),
          .billDateTime = QDateTime::fromSecsSinceEpoch(api_->columnInt64(select_, 1)),
          .totalAmount = api_->columnDouble(select_, 2),
          .taxAmount = api_->columnDouble(select_, 3),
          .discountAmount = api_->columnDouble(select_, 4),
          .paymentMode = *text(5),
          .customerName = text(6),
          .customerPhone = text(7),
          .customerId = integer(8),
          .originalBillId = integer(9),
          .isModified = api_->columnInt64(select_, 10) != 0,
          .modifiedAt = dateTime(11),
          .billNumber = integer(12),
          .status = text(13),
          .voidedAt = dateTime(14),
          .voidReason = text(15),
          .voidedBy = text(16),
          .staffId = integer(17),
          .staffName = text(18),
          .shiftId = integer(19),
          .orderType = text(20),
          .tableLabel = text(21),
          .loyaltyPointsEarned = integer(22),
          .loyaltyPointsRedeemed = integer(23),
          .customerGstin = text(24),
          .placeOfSupply = text(25),
          .invoiceNo = text(26),
      });
    }
    // Ends the read and puts the statement back at its start for the next call.
    api_->reset(select_);
    return bills;
  }

 private:
  // Asked before a value is fetched, because SQLite reads a null as integer 0, and a column's type
  // is no longer defined once its value has been converted.
  bool isNull(int column) const { return api_->columnType(select_, column) == SQLITE_NULL; }
  std::optional<QString> text(int column) const {
    if (isNull(column)) return std::nullopt;
    const auto* utf8 = reinterpret_cast<const char*>(api_->columnText(select_, column));
    // The byte count is taken after columnText, so it measures the UTF-8 form. The QString holds
    // its own copy, as SQLite's buffer lasts only until the next step.
    return QString::fromUtf8(utf8, api_->columnBytes(select_, column));
  }
  std::optional<std::int64_t> integer(int column) const {
    if (isNull(column)) return std::nullopt;
    return api_->columnInt64(select_, column);
  }
  std::optional<QDateTime> dateTime(int column) const {
    if (isNull(column)) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(api_->columnInt64(select_, column));
  }

  // Destroyed after the destructor's body has run, so the function table is still there for
  // finalize and closeV2.
  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

void BM_ReadRaw(benchmark::State& state) {
  RawReader reader(readFile());
  for (auto _ : state) {
    std::vector<Bill> bills = reader.readAll();
    state.PauseTiming();
    if (bills.size() != static_cast<std::size_t>(kBills)) throw std::runtime_error("the raw read lost bills");
    bills = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadRaw)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Uses a short-lived connection of its own. An index that is already gone counts as success, which
// matters because the library may call the benchmark several times while it settles on an
// iteration count.
void dropBillLinesIndex(const QString& file) {
  const std::shared_ptr<const SqliteApi> api = loadSqliteApi(defaultSqliteLibraryNames());
  sqlite3* db = nullptr;
  api->openV2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* drop = nullptr;
  api->prepareV3(db, "DROP INDEX IF EXISTS idx_bill_items_bill_id", -1, 0, &drop, nullptr);
  // Kept until both handles are released, so a failure throws without leaving the file open.
  const int done = api->step(drop);
  api->finalize(drop);
  api->closeV2(db);
  if (done != SQLITE_DONE) throw std::runtime_error("the index could not be dropped");
}

// One bill's lines among the file's 1,000,000, through the typed layer; argument 1
// with the look-up index on bill_items.bill_id, 0 without it (the file as it was
// before the index existed: the open is told not to make it).
void BM_OneBillsLines(benchmark::State& state) {
  const bool indexed = state.range(0) == 1;
  DatabaseSchema schema = AppDatabase::schema();
  // Both steps are needed: emptying the list leaves an existing index in place, and dropping alone
  // would let the next open make it again.
  if (!indexed) {
    schema.lookupIndexStatements.clear();
    dropBillLinesIndex(readFile());
  }
  auto connection = std::make_shared<DatabaseConnection>(LazyConnection::forFile(readFile()), schema);
  DatabaseExecutor db(connection, nullptr);
  const BillItemsTable lines;
  // Forces the open, with any index building, before the timed loop.
  runTaskToCompletion(db.customStatement(QStringLiteral("SELECT 1")));
  std::int64_t bill = 1;
  for (auto _ : state) {
    const std::vector<BillItem> found = runTaskToCompletion(db.select(lines).where(lines.billId.equals(bill)).get());
    if (found.size() != static_cast<std::size_t>(kLinesPerReadBill)) throw std::runtime_error("lines went missing");
    // Jumps about the file instead of walking through neighbouring bills, and stays within 1 to
    // 100,000: 1 leads to 7,920, and that to 18,481.
    bill = bill * 7919 % kBills + 1;
  }
  runTaskToCompletion(DatabaseConnection::close(connection));
}
BENCHMARK(BM_OneBillsLines)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From a bill's commit coming back to the UI loop to the watch delivering it.
struct WatchLatency {
  // Empty until the first measurement, then replaced for each one, since a completer is completed
  // once.
  std::optional<Completer<void>> nextValue;
  std::chrono::steady_clock::time_point delivered;
};

Task<double> commitThenWatch(std::shared_ptr<AppDatabase> db, WatchLatency* latency, int index) {
  // Set up before the insert starts, so a delivery that arrives early still finds a completer to
  // complete. The caller's WatchLatency must outlive this task, which holds a bare pointer to it.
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
  // Ids grow with each insert, so the new bill is always among the newest 20 and every commit
  // changes the result.
  Subscription watch = db->select(bills).orderBy({bills.id.desc()}).limit(20).watch().listen(
      [&latency](const std::vector<Bill>&) {
        // Stamped before completing, so the time to resume the waiting coroutine is not counted.
        latency.delivered = std::chrono::steady_clock::now();
        // A value delivered before the first measurement finds no completer and is only stamped.
        if (latency.nextValue) latency.nextValue->complete();
      });
  runTaskToCompletion(openNow(db));
  int index = 0;
  // Only the time handed over here counts, not the insert before it. The index rises by one per
  // iteration, giving ids 1 to 2,000 without a clash in the new file.
  for (auto _ : state) state.SetIterationTime(runTaskToCompletion(commitThenWatch(db, &latency, index++)));
  // Cancelled before the close, while the WatchLatency its listener refers to still exists.
  watch.cancel();
  runTaskToCompletion(db->close());
}
BENCHMARK(BM_WatchRerunAfterCommit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

// The summary finds runs by their full names, iteration count included, so these strings must
// follow the registrations above.
int main(int argc, char** argv) {
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    runs.printRatio("typed/raw write", "BM_TypedLayer/iterations:1/real_time", "BM_RawSqlite/iterations:1/real_time",
                    1.5);
    runs.printRatio("typed/raw read", "BM_ReadTyped/iterations:3/real_time", "BM_ReadRaw/iterations:3/real_time", 1.5);
    if (uiBusyMilliseconds >= 0) {
      std::cout << "UI thread busy during the typed read: " << uiBusyMilliseconds << " ms (target: under 16 ms)\n";
    }
  });
}
