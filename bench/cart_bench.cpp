// What one change of the register cart costs: the new state gets a copy of the
// line list with one line added (the one copy a change makes), then the totals
// the screens show are recomputed. Both grow linearly with the lines:
//
//   build/bench/cart_bench
//   valgrind --tool=callgrind --toggle-collect='*addLineAndPrice*' build/bench/cart_bench \
//       --benchmark_filter='BM_AddLineToCartOf/500$' --benchmark_min_time=0
#include "features/billing/data/billing_state.h"
#include "features/billing/data/cart_lines.h"

#include <benchmark/benchmark.h>

namespace {

using namespace morvado;

CartItem numberedLine(int number) {
  Item item = customCartItem(number, QStringLiteral("Item %1").arg(number), 10 + number % 90, number % 2 ? 18 : 5);
  item.discountPercent = number % 3 ? 0 : 10;
  return CartItem{.item = std::move(item), .quantity = 1.0 + number % 4, .priceIncludesTax = number % 5 == 0};
}

struct ShownTotals {
  double subtotal;
  double totalDiscount;
  double taxAmount;
  double total;
};

// Out of line so that callgrind can count exactly one change.
[[gnu::noinline]] BillingState addLineAndPrice(const BillingState& cart, const CartItem& line, ShownTotals& shown) {
  BillingState next = cart.copyWith({.items = mergeCartLines(cart.items, {line})});
  shown = {next.subtotal(), next.totalDiscount(), next.taxAmount(), next.total()};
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

}  // namespace

BENCHMARK_MAIN();
