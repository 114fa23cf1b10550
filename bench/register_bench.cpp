// The register on a 50,000-item catalogue, in-process and offscreen: the time
// from the scanner's Enter to the cart view showing the new line, and from a
// keystroke in the grid's search field to the grid showing the matches of the
// whole catalogue (the database's, for items far past the 2000 cards the grid
// draws), each run until the widget shows it; plus the time to open the
// register and the peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench/register_bench   prints medians and 99th percentiles (target: under 16 ms)
//   valgrind --tool=callgrind --instr-atstart=no register_bench --scans 20 --searches 0
//                                                          counts each scan's Enter-to-line step alone
//                                                          (one dump per scan, "shown" or "split")
//   valgrind --tool=callgrind --instr-atstart=no register_bench --scans 0 --searches 50
//                                                          counts the timed search keystrokes alone, to the
//                                                          matches painted (one dump, "searches")
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/item_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace morvado;

constexpr int kItems = 50000;
constexpr int kCategories = 25;
constexpr int kScans = 200;
constexpr int kSearches = 200;

// The number after `flag` on the command line, else `fallback`.
int countArgument(const QStringList& arguments, const QString& flag, int fallback) {
  const qsizetype at = arguments.indexOf(flag);
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : fallback;
  return ok && count >= 0 ? count : fallback;
}

void seedCatalogue(AppDatabase& db) {
  runTaskToCompletion(db.batch([](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    for (int c = 0; c < kCategories; ++c) batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Category %1").arg(c)));
    for (int i = 0; i < kItems; ++i) {
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Product %1 %2").arg(i).arg(i % 7 == 0 ? "Milk" : "Rice"),
                                                 1 + i % kCategories, 10.0 + i % 300,
                                                 {.code = QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')),
                                                  .stockQty = double(i % 40),
                                                  .sortOrder = i}));
    }
  }));
}

// Runs the event loop until `done`; -1 when it is not done within `limitMs`.
template <class Done>
double millisUntil(Done done, qint64 limitMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (timer.elapsed() > limitMs) return -1;
  }
  return timer.nsecsElapsed() / 1e6;
}

// The scanner's Enter after a typed code, until the cart view shows one line more; -1 when it shows none.
// Under callgrind only this is instrumented, so the typing before it keeps its pace and is not split.
double enterScanUntilShown(BillingScreen& screen) {
  const auto lines = screen.cartView()->lineRows().size();
  QElapsedTimer timer;
  timer.start();
  CALLGRIND_START_INSTRUMENTATION;
  QTest::keyClick(screen.windowHandle(), Qt::Key_Return);
  const double millis =
      millisUntil([&screen, lines] { return screen.cartView()->lineRows().size() > lines; }, 5000) < 0
          ? -1
          : timer.nsecsElapsed() / 1e6;
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT(millis < 0 ? "split" : "shown");  // one count per scan, split ones told apart
  return millis;
}

void report(const char* what, std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  std::printf("%-34s median %7.2f ms   p99 %7.2f ms   (%zu runs)\n", what, median, p99, times.size());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const int scanCount = countArgument(app.arguments(), QStringLiteral("--scans"), kScans);
  const int searchCount = countArgument(app.arguments(), QStringLiteral("--searches"), kSearches);
  QTemporaryDir dir;
  const AppPaths paths = AppPaths::under(dir.path());
  QDir().mkpath(paths.dataDir);
  QDir().mkpath(paths.documentsDir);
  QDir().mkpath(paths.tempDir);
  auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{appPathsProvider.overrideWithValue(paths)});
  seedCatalogue(*container->read(appDatabaseProvider));

  QElapsedTimer opening;
  opening.start();
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  millisUntil([&screen] { return screen.itemGrid() && !screen.itemGrid()->shownItems().empty(); });
  std::printf("%-34s %7.2f ms\n", "open the register", opening.nsecsElapsed() / 1e6);

  std::vector<double> scans;
  int splitScans = 0;
  for (int i = 0; i < scanCount; ++i) {
    const QString code = QStringLiteral("C%1").arg(i * 97 % kItems, 6, 10, QChar(u'0'));
    QCoreApplication::processEvents();  // the last scan's layout and painting, before the next code's keys
    for (const QChar key : code) QTest::keyClick(screen.windowHandle(), key.toLatin1());
    // On a loaded machine a pause of over 100 ms between two keys splits the code, as it would a slow
    // typist's: that run is left out and counted.
    const double millis = enterScanUntilShown(screen);
    if (millis < 0) {
      ++splitScans;
      continue;
    }
    scans.push_back(millis);
    if (i % 50 == 49) container->notifier(billingControllerProvider)->clearCart();
  }
  report("scanner Enter -> cart line", scans);
  if (splitScans > 0) std::printf("%-34s %d\n", "scans split by a slow key", splitScans);

  // Texts that find items far beyond the 2000 cards the grid draws without a search, rare and common ones.
  std::vector<double> searches;
  QLineEdit* search = screen.itemGrid()->searchField();
  const QStringList queries{QStringLiteral("product 49997"), QStringLiteral("c04999"), QStringLiteral("milk"),
                            QStringLiteral("product 3"), QStringLiteral("zzz")};
  for (int i = 0; i < searchCount; ++i) {
    search->clear();
    const QString query = queries[i % queries.size()];
    QTest::keyClicks(search, query.left(query.size() - 1));
    const QString typed = query.left(query.size() - 1);
    millisUntil([&] { return screen.itemGrid()->shownSearch() == typed; });
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    CALLGRIND_START_INSTRUMENTATION;
    QTest::keyClick(search, query.back().toLatin1());
    millisUntil([&] { return screen.itemGrid()->shownSearch() == query; });
    screen.itemGrid()->cards()->viewport()->repaint();
    CALLGRIND_STOP_INSTRUMENTATION;
    searches.push_back(timer.nsecsElapsed() / 1e6);
    if (query == queries.front() && screen.itemGrid()->shownItems().size() != 1) {
      std::printf("search for \"%s\" showed %zu items, not 1\n", qPrintable(query), screen.itemGrid()->shownItems().size());
      return 1;
    }
  }
  CALLGRIND_DUMP_STATS_AT("searches");  // every timed keystroke's count, summed
  report("search keystroke -> grid matches", searches);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-34s %7.1f MB\n", "peak RSS", usage.ru_maxrss / 1024.0);
  return 0;
}
