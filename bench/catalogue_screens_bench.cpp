// The catalogue screens in the register's main window (bench/register_till.h)
// on catalogues of 5,006 and 50,000 items: opening the items screen, choosing
// a category and going back to "All Products", a keystroke in its search and
// opening the stock screen, each from the action to the first frame painted
// after the screen shows its rows. It reports the UI thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID), the wall time and the resident memory the step
// added. Beside each step, in the same run and the same window, a floor does
// the same work the simplest fast way: a plain QListView shows the same rows,
// read by the same query or found by a substring scan over names and codes
// held in memory. The wait sleeps until an event comes; it never spins on the
// thread it times.
//
//   QT_QPA_PLATFORM=offscreen build/bench/catalogue_screens_bench [--sizes 5006,50000] [--repeat 5] [--queries 5]
//   valgrind --tool=callgrind --instr-atstart=no build/bench/catalogue_screens_bench --sizes 50000 --repeat 1
//       counts each step alone: one dump per step, named after it ("items-open", "items-open-floor", ...)
#include "register_till.h"

#include "core/database/select_query.h"
#include "features/inventory/data/items_screen_queries.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/category_panel.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/stock_levels_tab.h"
#include "features/inventory/presentation/stock_screen.h"

#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <time.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
// Without the valgrind headers the three macros expand to nothing, so timeStep() builds unchanged
// and only takes its times.
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace morvado;
using namespace morvado::bench;

// Ten minutes, the default limit of one waitFor(); timeStep() prints it divided by 1000, as 600 s.
constexpr qint64 kStepLimitMs = 600000;
// More than the stock screen's history lists, as a shop that has sold for a while has.
constexpr int kMovements = 400;

// Only the difference of two readings means anything. The clock covers the calling thread alone,
// so work done on other threads shows in the wall time but not here. 2 s and 500,000,000 ns give
// 2500 ms.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The second field of statm counts resident pages, so 25,600 pages of 4096 bytes give 100 MB. If
// the file can't be opened or parsed the result is 0.
double residentMb() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the paint events of one widget and its descendants.
class PaintCounter : public QObject {
 public:
  // A filter on qApp sees the events of widgets created later too, so a screen that a step has yet
  // to build needs no filter of its own. The QApplication must exist first.
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  // Restarts the count, so paints from before the call don't end a step. A null scope stops the
  // counting.
  void watch(QWidget* scope) {
    scope_ = scope;
    paints_ = 0;
  }
  int paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && scope_) {
      auto* widget = static_cast<QWidget*>(object);
      // Descendants matter because a QListView paints on its viewport, a child widget; comparing
      // with the scope alone would miss the floor's frames.
      if (widget == scope_ || scope_->isAncestorOf(widget)) ++paints_;
    }
    return false;
  }

 private:
  // Becomes null when the watched widget is deleted, for example by a route change, and counting
  // then stops.
  QPointer<QWidget> scope_;
  int paints_ = 0;
};

// The differences over one step. residentMb can be negative when the process gives memory back
// during the step.
struct Measure {
  double cpuMs = 0;
  double wallMs = 0;
  double residentMb = 0;
};

// Runs the event loop, sleeping between events, until `done`; false past the limit.
template <class Done>
bool waitFor(Done done, qint64 limitMs = kStepLimitMs) {
  QElapsedTimer timer;
  timer.start();
  QTimer wake;  // wakes the loop now and then, so the limit is seen
  wake.start(50);
  // The condition is tested before any event runs, so one that already holds returns at once.
  // After that it is tested once per batch of events, and the 50 ms timer bounds how long a quiet
  // loop can sleep past the limit.
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// `act`, then events until `shows` holds and `scope` (asked then) has been painted since.
std::optional<Measure> timeStep(const char* name, PaintCounter& painted, const std::function<void()>& act,
                                const std::function<bool()>& shows, const std::function<QWidget*()>& scope) {
  // Read before the clocks start, so that reading statm isn't part of the measured times.
  const double residentBefore = residentMb();
  QElapsedTimer wall;
  wall.start();
  const double cpuBefore = threadCpuMs();
  CALLGRIND_START_INSTRUMENTATION;
  act();
  bool shown = false;
  // Two phases share one wait. Until the rows are there, paints are ignored, because a loading or
  // half-filled screen paints as well. Then the counter is pointed at the scope and the next paint
  // ends the step. The scope is asked for this late because the widget may not exist before `act`
  // has run.
  const bool done = waitFor([&] {
    if (!shown && shows()) {
      shown = true;
      painted.watch(scope());
    }
    return shown && painted.paints() > 0;
  });
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT(name);
  // Both clocks are read before settle(), so what settle() processes counts towards the memory but
  // not towards the times.
  Measure measure{.cpuMs = threadCpuMs() - cpuBefore, .wallMs = wall.nsecsElapsed() / 1e6};
  painted.watch(nullptr);
  RegisterTill::settle();
  measure.residentMb = residentMb() - residentBefore;
  // A step that ran out of time yields no measure; Series::add() skips it, and the median is taken
  // over the remaining runs.
  if (!done) {
    std::printf("%s: not shown within %lld s\n", name, kStepLimitMs / 1000);
    return std::nullopt;
  }
  return measure;
}

// Name or code holds the text, lower-cased, as the items screen matches.
bool matches(const QString& name, const QString& code, const QString& wanted) {
  // contains() is case-sensitive here, so all three strings must already be lower-cased. An empty
  // `wanted` matches everything.
  return name.contains(wanted) || code.contains(wanted);
}

// The floor: a plain QListView of names over the whole window, fed the simplest fast way.
class FloorList {
 public:
  // The window owns the view and the field, while the model is a member. The textChanged handler
  // captures `this`, so the field's text must not change once this object is gone.
  explicit FloorList(QWidget& window) : view_(new QListView(&window)) {
    view_->setModel(&model_);
    // Lets the view measure one row and use that size for the rest, instead of asking for the size
    // of up to 50,000 rows.
    view_->setUniformItemSizes(true);
    view_->setGeometry(window.rect());
    view_->hide();
    field_ = new QLineEdit(&window);
    field_->hide();
    QObject::connect(field_, &QLineEdit::textChanged, [this](const QString& text) { search(text); });
  }

  QListView* view() const { return view_; }
  QLineEdit* field() const { return field_; }
  // -1 means hidden, which keeps it apart from a search that is shown with 0 rows.
  int shownRows() const { return view_->isVisible() ? model_.rowCount() : -1; }
  bool loaded() const { return loaded_; }

  // The whole catalogue's names and codes, lower-cased, for the search's scan (not timed).
  void holdCatalogue(const std::vector<Item>& everything) {
    // names_ and codes_ are parallel: index i is the same item in both, so they must be filled
    // together. An item without a code gets an empty string.
    names_.clear();
    codes_.clear();
    for (const Item& item : everything) {
      names_.push_back(item.name.toLower());
      codes_.push_back(item.code.value_or(QString()).toLower());
    }
  }
  // Gives the row count to expect without asking the screen under test. It stops at
  // kItemsScreenLimit because the screen lists no more than that.
  int matchCount(const QString& text) const {
    const QString wanted = text.toLower();
    int count = 0;
    for (std::size_t i = 0; i < names_.size() && count < kItemsScreenLimit; ++i) {
      if (matches(names_[i], codes_[i], wanted)) ++count;
    }
    return count;
  }

  // Clearing loaded_ makes the next read finish before loaded() holds again; the model and `held`
  // keep their rows.
  void hide() {
    view_->hide();
    loaded_ = false;
  }
  void showItems(const std::vector<Item>& items, std::optional<std::int64_t> category = std::nullopt) {
    QStringList names;
    for (const Item& item : items) {
      if (!category || item.categoryId == *category) names << item.name;
    }
    model_.setStringList(names);
    view_->show();
    view_->raise();
    loaded_ = true;
  }
  // The rows of the last read. The category and "All Products" floors filter these without a
  // query; the stock read replaces them, and the next round's items read fills them again.
  std::vector<Item> held;

 private:
  // Runs inside textChanged, so the rows are in the model when the key click returns. It must keep
  // the same test and limit as matchCount(), or the step would wait for a count that never comes.
  // The names appear lower-cased, as they are held.
  void search(const QString& text) {
    const QString wanted = text.toLower();
    QStringList found;
    for (std::size_t i = 0; i < names_.size() && found.size() < kItemsScreenLimit; ++i) {
      if (matches(names_[i], codes_[i], wanted)) found << names_[i];
    }
    model_.setStringList(found);
    view_->show();
    view_->raise();
  }

  QListView* view_;
  QLineEdit* field_;
  QStringListModel model_;
  std::vector<QString> names_;
  std::vector<QString> codes_;
  bool loaded_ = false;
};

// The parameters are a pointer and values, not references, because spawn() returns while the read
// is still under way and the coroutine frame needs its own copies. The list must outlive the read;
// the steps see to that by waiting for loaded(). The stock branch has no row limit, the items
// branch does.
Task<void> readFloorItems(FloorList* floor, std::shared_ptr<AppDatabase> db, bool stock) {
  using tables::items;
  std::vector<Item> rows;
  if (stock) {
    std::vector<Item> active = co_await activeItemsByName(*db);
    for (Item& item : active) {
      if (!item.unlimitedStock) rows.push_back(std::move(item));
    }
  } else {
    rows = co_await db->select(items())
               .orderBy({items().categoryId.asc(), items().sortOrder.asc(), items().id.asc()})
               .limit(kItemsScreenLimit)
               .get();
  }
  floor->held = std::move(rows);
  floor->showItems(floor->held);
}

struct Series {
  std::vector<double> cpu;
  std::vector<double> wall;
  std::vector<double> resident;
  void add(const std::optional<Measure>& measure) {
    if (!measure) return;
    cpu.push_back(measure->cpuMs);
    wall.push_back(measure->wallMs);
    resident.push_back(measure->residentMb);
  }
};

// Takes a copy, so the series keeps its order. An even count gives the upper of the two middle
// values: of 4 sorted values, the third. No values give -1.
double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<int> sizesArgument(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--sizes"));
  std::vector<int> sizes;
  if (at >= 0 && at + 1 < arguments.size()) {
    for (const QString& each : arguments[at + 1].split(QLatin1Char(','))) {
      // toInt() gives 0 for text that isn't a number, so "5006,abc,50000" yields 5006 and 50000.
      // If nothing is left, the defaults apply.
      if (const int size = each.toInt(); size > 0) sizes.push_back(size);
    }
  }
  return sizes.empty() ? std::vector<int>{5006, 50000} : sizes;
}

int countArgument(const QStringList& arguments, const QString& flag, int fallback) {
  const qsizetype at = arguments.indexOf(flag);
  bool ok = false;
  const int count = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : fallback;
  // `ok` stays false when the flag or its value is missing, so the fallback is used then as well
  // as for text, 0 or a negative number.
  return ok && count > 0 ? count : fallback;
}

// The field's text changes before the rows do, so the count and each row are checked too;
// otherwise the previous search's rows could pass. When 0 rows are expected, all_of() holds for
// the empty list and the text and count decide.
bool showsSearch(const ItemsScreen* screen, const QString& text, int expected) {
  if (screen->searchField()->text() != text) return false;
  const std::vector<Item>& shown = screen->shownItems();
  if (static_cast<int>(shown.size()) != expected) return false;
  return std::all_of(shown.begin(), shown.end(), [&text](const Item& item) { return itemMatchesQuery(item, text); });
}

void runCatalogue(int size, int repeat, int queryCount) {
  RegisterTill till(size);
  QWidget& window = till.window();
  const std::shared_ptr<AppDatabase> db = till.container().read(appDatabaseProvider);
  const std::shared_ptr<Router> router = till.container().read(goRouterProvider);
  // Items 1 to 50 each get 8 sales of one piece, 400 in all.
  for (int i = 0; i < kMovements; ++i) {
    runTaskToCompletion(StockLedger::adjust(
        *db, {.itemId = 1 + i % 50, .delta = -1, .type = StockMovementType::sale, .refId = 1 + i}));
  }
  PaintCounter painted;
  // Declared after the till, so it is destroyed before the window that owns its view and field.
  FloorList floor(window);
  floor.holdCatalogue(runTaskToCompletion(db->select(db->items()).get()));
  const int firstRows = std::min(size, kItemsScreenLimit);
  const std::int64_t category = 1;  // "Category 0", the first in the sidebar
  const QStringList queries = QStringList{QStringLiteral("product 49997"), QStringLiteral("c04999"),
                                          QStringLiteral("milk"), QStringLiteral("product 3"), QStringLiteral("zzz")}
                                  .mid(0, queryCount);

  // The floor's key must be the step's key plus "-floor", since the report looks it up that way.
  std::map<std::string, Series> series;
  const auto items = [&till] { return dynamic_cast<ItemsScreen*>(till.page()); };
  const auto stock = [&till] { return dynamic_cast<StockScreen*>(till.page()); };
  // An empty list is refused, because all_of() would accept it while the rows are still loading.
  const auto inCategory = [](const ItemsScreen* screen, std::int64_t id) {
    const std::vector<Item>& shown = screen->shownItems();
    return !shown.empty() &&
           std::all_of(shown.begin(), shown.end(), [id](const Item& item) { return item.categoryId == id; });
  };
  for (int round = 0; round < repeat; ++round) {
    series["items-open"].add(timeStep(
        "items-open", painted, [&] { router->go(QStringLiteral("/items")); },
        [&] { return items() && static_cast<int>(items()->shownItems().size()) == firstRows; },
        [&] { return items(); }));
    series["items-open-floor"].add(timeStep(
        "items-open-floor", painted, [&] { spawn(readFloorItems(&floor, db, false)); },
        [&] { return floor.loaded(); }, [&] { return floor.view(); }));
    floor.hide();

    // Fetched anew each round, since leaving for the billing screen ends the page; the pointer
    // isn't used after the stock screen is pushed.
    ItemsScreen* screen = items();
    if (!screen) throw std::runtime_error("the items screen did not open");
    series["items-category"].add(timeStep(
        "items-category", painted, [&] { screen->sidebar()->tiles()[1]->click(); },
        [&] { return inCategory(screen, category); }, [&] { return screen; }));
    series["items-category-floor"].add(timeStep(
        "items-category-floor", painted, [&] { floor.showItems(floor.held, category); },
        [&] { return floor.shownRows() >= 0; }, [&] { return floor.view(); }));
    series["items-all-products"].add(timeStep(
        "items-all-products", painted, [&] { screen->sidebar()->tiles()[0]->click(); },
        [&] { return static_cast<int>(screen->shownItems().size()) == firstRows; }, [&] { return screen; }));
    series["items-all-products-floor"].add(timeStep(
        "items-all-products-floor", painted, [&] { floor.showItems(floor.held); },
        [&] { return floor.shownRows() == firstRows; }, [&] { return floor.view(); }));
    floor.hide();

    // Only the last key is timed: for "milk", "mil" is set and awaited first, then "k" is clicked.
    // One round adds a value per query, so the defaults give 25 values for this step.
    for (const QString& query : queries) {
      const QString typed = query.left(query.size() - 1);
      screen->searchField()->clear();
      if (!waitFor([&] { return static_cast<int>(screen->shownItems().size()) == firstRows; })) {
        throw std::runtime_error("the cleared search did not show the catalogue");
      }
      screen->searchField()->setText(typed);
      const int typedCount = floor.matchCount(typed);
      if (!waitFor([&] { return showsSearch(screen, typed, typedCount); })) {
        throw std::runtime_error("the search did not show its matches");
      }
      // Lets work left over from the typed text finish, so it isn't charged to the key.
      RegisterTill::settle();
      const int expected = floor.matchCount(query);
      series["items-search-key"].add(timeStep(
          "items-search-key", painted, [&] { QTest::keyClick(screen->searchField(), query.back().toLatin1()); },
          [&] { return showsSearch(screen, query, expected); }, [&] { return screen; }));
      floor.field()->setText(typed);
      RegisterTill::settle();
      series["items-search-key-floor"].add(timeStep(
          "items-search-key-floor", painted, [&] { QTest::keyClick(floor.field(), query.back().toLatin1()); },
          [&] { return floor.shownRows() == expected; }, [&] { return floor.view(); }));
      floor.hide();
    }
    screen->searchField()->clear();
    waitFor([&] { return static_cast<int>(screen->shownItems().size()) == firstRows; });

    // Pushed rather than gone to, so that pop() below returns to the items screen. The stock list
    // is complete only when it has all `size` rows, without the items screen's limit.
    series["stock-open"].add(timeStep(
        "stock-open", painted, [&] { router->push(QStringLiteral("/stock")); },
        [&] { return stock() && stock()->levelsTab()->shownCount() == size; },
        [&] { return stock(); }));
    series["stock-open-floor"].add(timeStep(
        "stock-open-floor", painted, [&] { spawn(readFloorItems(&floor, db, true)); },
        [&] { return floor.loaded(); }, [&] { return floor.view(); }));
    floor.hide();
    router->pop();
    waitFor([&] { return items() != nullptr; });
    router->go(QStringLiteral("/billing"));
    // The next round must start away from the items screen; if it were still open with its rows,
    // "items-open" would count as shown before anything was opened.
    waitFor([&] { return items() == nullptr; });
    RegisterTill::settle();
  }

  std::printf("\n%d items, median of %d (UI-thread CPU ms / wall ms / resident MB added)\n", size, repeat);
  std::printf("%-22s %28s %28s %8s\n", "step", "screen", "floor (QListView)", "cpu x");
  for (const char* step : {"items-open", "items-category", "items-all-products", "items-search-key", "stock-open"}) {
    const Series& ours = series[step];
    const Series& base = series[std::string(step) + "-floor"];
    const double cpu = median(ours.cpu);
    const double floorCpu = median(base.cpu);
    std::printf("%-22s %9.1f %9.1f %7.1f MB %9.1f %9.1f %7.1f MB %8.1f\n", step, cpu, median(ours.wall),
                median(ours.resident), floorCpu, median(base.wall), median(base.resident),
                floorCpu > 0 ? cpu / floorCpu : 0.0);
  }
  std::printf("targets: every step <= 100 ms of UI-thread CPU, the search keystroke < 16 ms\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed. It
  // replaces a value set in the environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Line buffering makes each result appear as soon as it is printed, even when the output goes to
  // a pipe or file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const int repeat = countArgument(app.arguments(), QStringLiteral("--repeat"), 5);
  const int queries = countArgument(app.arguments(), QStringLiteral("--queries"), 5);
  // The sizes run one after another in the same process, each with a till of its own. Memory an
  // earlier size freed but the allocator kept can be reused, which lowers the MB a later one adds.
  for (const int size : sizesArgument(app.arguments())) runCatalogue(size, repeat, queries);
  return 0;
}
