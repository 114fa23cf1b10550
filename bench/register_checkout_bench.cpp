// The checkout as the cashier waits for it, on a 50,000-item catalogue: the
// click on Quick pay in the register's main window until the cart is empty,
// the status bar counts the bill, the grid shows the sold items' new stock and
// the window has drawn it all (bench/register_till.h), one bill of ten lines
// after another. Its floor, in
// the same run and interleaved bill by bill, is checkout_bench's writer: the
// same lines written by the CheckoutBillWriter the register takes from its
// providers, on a file of its own with the same catalogue.
//
//   build/bench/register_checkout_bench [--bills N]    medians and 90th percentiles per bill, the ratio (target: at most 3)
//   valgrind --tool=callgrind --instr-atstart=no build/bench/register_checkout_bench --bills 20
//       one dump per bill and side ("register", "writer"); the medians of both and their ratio:
//       bench/register_checkout_instructions.sh build/bench/register_checkout_bench [bills]
#include "features/billing/data/checkout_bill_writer.h"

#include "register_till.h"

#include <QCoreApplication>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <algorithm>
#include <cstdio>

namespace {

using namespace morvado;
using namespace morvado::bench;

constexpr int kItems = 50000;
constexpr int kDefaultBills = 200;
constexpr int kWarmUpBills = 20;

int countArgument(const QStringList& arguments, const QString& flag, int fallback) {
  const qsizetype at = arguments.indexOf(flag);
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : fallback;
  return ok && count > 0 ? count : fallback;
}

// The writer as the register sets it up, on a file of its own with the same catalogue.
class WriterFloor {
 public:
  WriterFloor() : paths_(AppPaths::under(folder_.path())) {
    for (const QString& dir : {paths_.dataDir, paths_.documentsDir, paths_.tempDir}) QDir().mkpath(dir);
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{appPathsProvider.overrideWithValue(paths_)});
    seedTillCatalogue(*container_->read(appDatabaseProvider), kItems);
    writer_ = container_->read(checkoutBillWriterProvider);
  }
  ~WriterFloor() { runTaskToCompletion(container_->read(appDatabaseProvider)->close()); }

  void write(std::vector<CartItem> lines) {
    BillingState cart;
    cart.items = std::move(lines);
    if (!runTaskToCompletion(writer_->writeBill(cart, {.paymentMode = QStringLiteral("Cash"), .onOpenShift = true}))) {
      throw std::runtime_error("the writer refused a bill");
    }
  }

 private:
  QTemporaryDir folder_;
  AppPaths paths_;
  std::unique_ptr<ProviderContainer> container_;
  std::shared_ptr<const CheckoutBillWriter> writer_;
};

double millisSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct Spread {
  double median = 0;
  double p90 = 0;
};

Spread spreadOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 9 / 10)]};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const int bills = countArgument(app.arguments(), QStringLiteral("--bills"), kDefaultBills);

  RegisterTill till(kItems);
  WriterFloor floor;
  std::vector<double> register_;
  std::vector<double> writer;
  int late = 0;
  for (int bill = 0; bill < kWarmUpBills + bills; ++bill) {
    const bool counted = bill >= kWarmUpBills;
    QElapsedTimer timer;
    timer.start();
    if (counted) CALLGRIND_START_INSTRUMENTATION;
    floor.write(till.cartFor(bill));
    if (counted) {
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT("writer");
      writer.push_back(millisSince(timer));
    }

    till.fill(till.cartFor(bill));
    timer.start();
    if (counted) CALLGRIND_START_INSTRUMENTATION;
    const bool paid = till.pay();
    if (counted) {
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT("register");
      if (paid) register_.push_back(millisSince(timer));
    }
    if (!paid) ++late;
    till.afterBill();
  }
  if (register_.empty()) {
    std::printf("no bill was paid within two minutes\n");
    return 1;
  }
  const Spread ours = spreadOf(register_);
  const Spread base = spreadOf(writer);
  std::printf("%-44s median %7.2f ms   p90 %7.2f ms   (%zu bills)\n", "register: Quick pay -> cart cleared, grid, status",
              ours.median, ours.p90, register_.size());
  std::printf("%-44s median %7.2f ms   p90 %7.2f ms   (%zu bills)\n", "floor: the checkout writer", base.median, base.p90,
              writer.size());
  std::printf("register/writer ratio (medians): %.2f (target: at most 3)\n", ours.median / base.median);
  if (late > 0) std::printf("bills not paid within two minutes: %d\n", late);
  return late > 0 ? 1 : 0;
}
