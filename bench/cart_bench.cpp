// What one change of the register cart costs: the new state gets a copy of the
// line list with one line added (the one copy a change makes), then the totals
// the screens show are recomputed. Both grow linearly with the lines. The
// BM_Controller… runs add the same lines through the register's controller
// (double-scan guard, price mode, the line search, the state holder's notice):
//
//   build/bench/cart_bench
//   valgrind --tool=callgrind --toggle-collect='*addLineAndPrice*' build/bench/cart_bench \
//       --benchmark_filter='BM_AddLineToCartOf/500$' --benchmark_min_time=0
//   valgrind --tool=callgrind --toggle-collect='*addThroughController*' build/bench/cart_bench \
//       --benchmark_filter='BM_ControllerAddLineToCartOf/500$' --benchmark_min_time=0
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/clock.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/data/cart_lines.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace morvado;

CartItem numberedLine(int number) {
  Item item = customCartItem(number, QStringLiteral("Item %1").arg(number), 10 + number % 90, number % 2 ? 18 : 5);
  item.discountPercent = number % 3 ? 0 : 10;
  return CartItem{.item = std::move(item), .quantity = 1.0 + number % 4, .priceIncludesTax = number % 5 == 0};
}

struct ShownTotals {
  Money subtotal;
  Money totalDiscount;
  Money taxAmount;
  Money total;
};

// Out of line so that callgrind can count exactly one change.
[[gnu::noinline]] BillingState addLineAndPrice(const BillingState& cart, const CartItem& line, ShownTotals& shown) {
  BillingState next = cart.copyWith({.items = mergeCartLines(cart.items, {line})});
  const CartTotals totals = next.totals();
  shown = {totals.subtotal, totals.totalDiscount, totals.taxAmount, totals.total};
  return next;
}

BillingState cartOf(int lines) {
  BillingState cart;
  for (int number = 1; number <= lines; ++number) cart.items.push_back(numberedLine(number));
  return cart;
}

// One change to a cart that then holds range(0) lines.
void BM_AddLineToCartOf(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const BillingState cart = cartOf(lines - 1);
  const CartItem line = numberedLine(lines);
  ShownTotals shown{};
  for (auto _ : state) benchmark::DoNotOptimize(addLineAndPrice(cart, line, shown));
  benchmark::DoNotOptimize(shown);
  state.SetComplexityN(lines);
}
BENCHMARK(BM_AddLineToCartOf)->Arg(100)->Arg(250)->Arg(500)->Complexity(benchmark::oN);

// A cart filled with 500 lines one by one, priced after each.
void BM_FillCartLineByLine(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::vector<CartItem> incoming;
  for (int number = 1; number <= lines; ++number) incoming.push_back(numberedLine(number));
  ShownTotals shown{};
  for (auto _ : state) {
    BillingState cart;
    for (const CartItem& line : incoming) cart = addLineAndPrice(cart, line, shown);
    benchmark::DoNotOptimize(cart);
  }
  benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_FillCartLineByLine)->Arg(500)->Unit(benchmark::kMillisecond);

// A second between any two reads, so the double-scan guard never drops an add.
class SteppingClock final : public Clock {
 public:
  QDateTime now() const override { return start_.addSecs(++reads_); }
  Subscription singleShot(std::chrono::milliseconds, std::function<void()>) override { return {}; }
  Subscription periodic(std::chrono::milliseconds, std::function<void()>) override { return {}; }

 private:
  QDateTime start_ = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
  mutable qint64 reads_ = 0;
};

// The register on a folder of its own, its preferences read.
class Register {
 public:
  Register()
      : container_({appPathsProvider.overrideWithValue(AppPaths::under(folder_.path())),
                    clockProvider.overrideWithValue(std::make_shared<SteppingClock>())}),
        cart_(container_.notifier(billingControllerProvider)) {
    runTaskToCompletion(container_.read(preferencesProvider)->load());
    QCoreApplication::processEvents();
  }
  BillingController& cart() { return *cart_; }

 private:
  QTemporaryDir folder_;
  ProviderContainer container_;
  std::shared_ptr<BillingController> cart_;
};

// Out of line so that callgrind can count exactly one change.
[[gnu::noinline]] void addThroughController(BillingController& cart, const CartItem& line, ShownTotals& shown) {
  cart.addItem(line.item, line.quantity);
  const BillingState& next = cart.state();
  const CartTotals totals = next.totals();
  shown = {totals.subtotal, totals.totalDiscount, totals.taxAmount, totals.total};
}

// One add through the controller to a cart that then holds range(0) lines.
void BM_ControllerAddLineToCartOf(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Register shop;
  const std::vector<CartItem> before = cartOf(lines - 1).items;
  const CartItem line = numberedLine(lines);
  ShownTotals shown{};
  for (auto _ : state) {
    state.PauseTiming();
    shop.cart().replaceCartContents(before, Money());
    state.ResumeTiming();
    addThroughController(shop.cart(), line, shown);
  }
  if (shop.cart().state().items.size() != static_cast<std::size_t>(lines))
    state.SkipWithError("the line was not added");
  benchmark::DoNotOptimize(shown);
  state.SetComplexityN(lines);
}
BENCHMARK(BM_ControllerAddLineToCartOf)->Arg(100)->Arg(250)->Arg(500)->Complexity(benchmark::oN);

// A register cart filled with 500 lines one by one through the controller, priced after each.
void BM_ControllerFillCartLineByLine(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Register shop;
  std::vector<CartItem> incoming;
  for (int number = 1; number <= lines; ++number) incoming.push_back(numberedLine(number));
  ShownTotals shown{};
  for (auto _ : state) {
    state.PauseTiming();
    shop.cart().replaceCartContents({}, Money());
    state.ResumeTiming();
    for (const CartItem& line : incoming) addThroughController(shop.cart(), line, shown);
  }
  benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_ControllerFillCartLineByLine)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
