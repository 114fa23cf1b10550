// The register's heap over a day of bills: 1,000 bills of ten lines paid one
// after another with Quick pay in the main window on a 50,000-item catalogue
// (bench/register_till.h), the heap in use read with glibc's mallinfo2 (the
// bytes malloc handed out and not yet freed, mmap'd blocks included) after
// each hundred. SQLite's own heap is read beside it (sqlite3_memory_used, all
// connections of the process). After the warm-up the heap should stay flat:
// what a bill leaves behind is its growth per bill.
//
//   build/bench/register_heap_bench [--bills N]
//   heaptrack build/bench/register_heap_bench --bills 300 --exit-holding
//   heaptrack_print -f heaptrack.register_heap_bench.*.zst --print-leaks 1
//       where what stays comes from: with --exit-holding the run ends without freeing what it holds, so
//       heaptrack lists it as leaked (a count of calls equal to the bills is a thing kept per bill)
#include "register_till.h"

#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace morvado;
using namespace morvado::bench;

constexpr int kItems = 50000;
constexpr int kDefaultBills = 1000;
constexpr int kWarmUpBills = 100;
constexpr int kSampleEvery = 100;

int countArgument(const QStringList& arguments, const QString& flag, int fallback) {
  const qsizetype at = arguments.indexOf(flag);
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : fallback;
  return ok && count > 0 ? count : fallback;
}

double heapMegabytes() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const int bills = countArgument(app.arguments(), QStringLiteral("--bills"), kDefaultBills);

  RegisterTill till(kItems);
  const auto payBill = [&till](int bill) {
    till.fill(till.cartFor(bill));
    if (!till.pay()) throw std::runtime_error("a bill was not paid within two minutes");
    till.afterBill();
  };
  std::printf("%-28s heap %7.2f MB\n", "register open", heapMegabytes());
  for (int bill = 0; bill < kWarmUpBills; ++bill) payBill(bill);
  RegisterTill::settle();
  const double warm = heapMegabytes();
  std::printf("%-28s heap %7.2f MB   SQLite %6.2f MB\n", "after the warm-up", warm,
              double(sqlite3_memory_used()) / (1024.0 * 1024.0));
  double last = warm;
  for (int bill = 0; bill < bills; ++bill) {
    payBill(kWarmUpBills + bill);
    if ((bill + 1) % kSampleEvery == 0) {
      RegisterTill::settle();
      last = heapMegabytes();
      std::printf("after %5d bills             heap %7.2f MB   SQLite %6.2f MB\n", bill + 1, last,
                  double(sqlite3_memory_used()) / (1024.0 * 1024.0));
    }
  }
  std::printf("growth after the warm-up: %.2f MB over %d bills, %.1f KB a bill (target: flat)\n", last - warm, bills,
              (last - warm) * 1024.0 / bills);
  if (app.arguments().contains(QStringLiteral("--exit-holding"))) std::_Exit(0);
  return 0;
}
