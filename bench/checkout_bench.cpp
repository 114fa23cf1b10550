// What a checkout through CheckoutBillWriter costs over writing the same rows
// with the raw SQLite C API: 10,000 bills of 10 catalogue lines each, one
// transaction per bill, both ways in the same run. Each bill is a bills row, its
// lines, and per line the item's stock lowered and one stock movement; the
// writer also draws and confirms the bill number and reads the bill back.
//
// The raw side opens its file as the register does (WAL, synchronous=FULL, the
// look-up and unique indexes) and begins each bill with BEGIN IMMEDIATE.
//
//   build/bench/checkout_bench      prints both times, the writer/raw ratio (target: at most 2) and bills per second
//   bench/checkout_instructions.sh build/bench/checkout_bench [bills]
//                                   the same ratio by callgrind's instruction counts (one dump per side)
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "features/billing/data/bill_number_service.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/gst_series.h"

#include "raw_sqlite_file.h"
#include "run_times_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

namespace {

using namespace morvado;

constexpr int kDefaultBills = 10000;
constexpr int kLinesPerBill = 10;
constexpr int kItems = 200;
constexpr double kStartStock = 1e9;

// "--bills N" shortens a run for callgrind.
int billCount() {
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--bills"));
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : 0;
  return ok && count > 0 ? count : kDefaultBills;
}

// Only the bills themselves are counted, each side in a dump of its own.
class CountedInstructions {
 public:
  explicit CountedInstructions(const char* side) : side_(side) { CALLGRIND_START_INSTRUMENTATION; }
  CountedInstructions(const CountedInstructions&) = delete;
  CountedInstructions& operator=(const CountedInstructions&) = delete;
  ~CountedInstructions() {
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(side_);
  }

 private:
  const char* side_;
};

// The catalogue both ways start from.
std::vector<Item> catalogue() {
  std::vector<Item> items;
  for (int i = 0; i < kItems; ++i) {
    items.push_back({.id = i + 1,
                     .name = QStringLiteral("Item %1").arg(i + 1),
                     .categoryId = 1,
                     .price = 10.0 + i % 90,
                     .taxPercent = 5,
                     .stockQty = kStartStock});
  }
  return items;
}

BillingState cartFor(const std::vector<Item>& items, int bill) {
  BillingState cart;
  for (int line = 0; line < kLinesPerBill; ++line) {
    cart.items.push_back({.item = items[(bill * 7 + line * 13) % kItems], .quantity = 1.0 + line % 3});
  }
  return cart;
}

Task<void> seed(std::shared_ptr<AppDatabase> db, std::vector<Item> items) {
  Task<std::int64_t> category = db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("General")));
  co_await std::move(category);
  for (const Item& item : items) {
    Task<std::int64_t> inserting = db->insert(
        db->items(), ItemsCompanion::insert(item.name, 1, item.price, {.taxPercent = item.taxPercent, .stockQty = item.stockQty}));
    co_await std::move(inserting);
  }
}

Task<void> checkOutAll(std::shared_ptr<const CheckoutBillWriter> writer, std::vector<Item> items, int bills) {
  for (int bill = 0; bill < bills; ++bill) {
    Task<std::optional<BillWithItems>> writing =
        writer->writeBill(cartFor(items, bill), {.paymentMode = "Cash", .onOpenShift = true});
    if (!co_await std::move(writing)) throw std::runtime_error("a checkout was refused as a second press");
  }
}

void BM_CheckoutWriter(benchmark::State& state) {
  const std::vector<Item> items = catalogue();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("writer.sqlite"))));
    auto preferences = std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
    runTaskToCompletion(preferences->load());
    auto clock = std::make_shared<SystemClock>();
    auto writer = std::make_shared<CheckoutBillWriter>(db, clock, std::make_shared<BillNumberService>(db, preferences, clock),
                                                       std::make_shared<GstSeries>(db, preferences, clock));
    runTaskToCompletion(seed(db, items));
    state.ResumeTiming();
    {
      const CountedInstructions counted("writer");
      runTaskToCompletion(checkOutAll(writer, items, billCount()));
    }
    state.PauseTiming();
    runTaskToCompletion(db->close());
    state.ResumeTiming();
  }
  state.counters["bills/s"] = benchmark::Counter(billCount(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckoutWriter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows straight through the loaded SQLite functions, opened as the register opens its file.
class RawCheckout {
 public:
  explicit RawCheckout(const QString& file) : raw_(file) {
    raw_.execute("PRAGMA journal_mode=WAL");
    raw_.execute("PRAGMA synchronous=FULL");
    const DatabaseSchema schema = AppDatabase::schema();
    for (const std::vector<QString>* statements :
         {&schema.createStatements, &schema.lookupIndexStatements, &schema.uniqueIndexStatements}) {
      for (const QString& statement : *statements) raw_.execute(statement.toUtf8());
    }
    raw_.execute("INSERT INTO categories (name) VALUES ('General')");
    sqlite3_stmt* item = raw_.prepare("INSERT INTO items (name, category_id, price, tax_percent, stock_qty) VALUES (?, 1, ?, ?, ?)");
    for (const Item& row : catalogue()) {
      raw_.bindText(item, 1, row.name);
      raw_.api().bindDouble(item, 2, row.price);
      raw_.api().bindDouble(item, 3, row.taxPercent);
      raw_.api().bindDouble(item, 4, row.stockQty);
      raw_.stepAndReset(item);
    }
    bill_ = raw_.prepare("INSERT INTO bills (bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, "
                    "bill_number) VALUES (?, ?, ?, ?, ?, ?)");
    line_ = raw_.prepare("INSERT INTO bill_items (bill_id, item_id, item_name, item_price, tax_percent, discount_percent, "
                    "discount_amount, quantity, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    stock_ = raw_.prepare("UPDATE items SET stock_qty = stock_qty + ? WHERE id = ? RETURNING stock_qty");
    movement_ = raw_.prepare("INSERT INTO stock_movements (item_id, change, balance_after, type, ref_id) "
                        "VALUES (?, ?, ?, 'sale', ?)");
  }

  void checkOutAll(const std::vector<Item>& items, int bills) {
    for (int bill = 0; bill < bills; ++bill) {
      const BillingState cart = cartFor(items, bill);
      raw_.execute("BEGIN IMMEDIATE");
      raw_.api().bindInt64(bill_, 1, QDateTime::currentSecsSinceEpoch());
      raw_.api().bindDouble(bill_, 2, cart.total().rupees());
      raw_.api().bindDouble(bill_, 3, cart.taxAmount().rupees());
      raw_.api().bindDouble(bill_, 4, cart.totalDiscount().rupees());
      raw_.bindText(bill_, 5, QStringLiteral("Cash"));
      raw_.api().bindInt64(bill_, 6, bill + 1);
      raw_.stepAndReset(bill_);
      const std::int64_t billId = raw_.api().lastInsertRowid(raw_.handle());
      for (const CartItem& line : cart.items) {
        raw_.api().bindInt64(line_, 1, billId);
        raw_.api().bindInt64(line_, 2, line.item.id);
        raw_.bindText(line_, 3, line.item.name);
        raw_.api().bindDouble(line_, 4, line.item.price);
        raw_.api().bindDouble(line_, 5, line.item.taxPercent);
        raw_.api().bindDouble(line_, 6, line.item.discountPercent);
        raw_.api().bindDouble(line_, 7, line.item.discountAmount);
        raw_.api().bindDouble(line_, 8, line.quantity);
        raw_.api().bindDouble(line_, 9, line.total().rupees());
        raw_.stepAndReset(line_);
        raw_.api().bindDouble(stock_, 1, -line.quantity);
        raw_.api().bindInt64(stock_, 2, line.item.id);
        if (raw_.api().step(stock_) != SQLITE_ROW) throw std::runtime_error(raw_.api().errmsg(raw_.handle()));
        const double balance = raw_.api().columnDouble(stock_, 0);
        raw_.stepAndReset(stock_);
        raw_.api().bindInt64(movement_, 1, line.item.id);
        raw_.api().bindDouble(movement_, 2, -line.quantity);
        raw_.api().bindDouble(movement_, 3, balance);
        raw_.api().bindInt64(movement_, 4, billId);
        raw_.stepAndReset(movement_);
      }
      raw_.execute("COMMIT");
    }
  }

 private:
  RawSqliteFile raw_;
  sqlite3_stmt* bill_ = nullptr;
  sqlite3_stmt* line_ = nullptr;
  sqlite3_stmt* stock_ = nullptr;
  sqlite3_stmt* movement_ = nullptr;
};

void BM_RawSqlite(benchmark::State& state) {
  const std::vector<Item> items = catalogue();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    {
      RawCheckout raw(folder.filePath(QStringLiteral("raw.sqlite")));
      state.ResumeTiming();
      {
        const CountedInstructions counted("raw");
        // On a thread of its own, as the register's statements run on the database's worker: on the main thread
        // glibc trims the main heap after frees, and each trim costs a TLB flush on every core of this machine.
        std::thread bills([&raw, &items] { raw.checkOutAll(items, billCount()); });
        bills.join();
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["bills/s"] = benchmark::Counter(billCount(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return morvado::runBenchmarksWithSummary(argc, argv, [](const morvado::RunTimesReporter& runs) {
    runs.printRatio("writer/raw", "BM_CheckoutWriter/iterations:1/real_time", "BM_RawSqlite/iterations:1/real_time", 2);
    if (const std::optional<double> writer = runs.time("BM_CheckoutWriter/iterations:1/real_time")) {
      std::cout << "writer: " << billCount() / (*writer / 1000) << " bills per second\n";
    }
  });
}
