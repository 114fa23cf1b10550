// How soon the reports screen shows its figures over a register of 1,000,000 bills: the screen opened on a copy
// of the reports benchmark's file (build it first with build/bench/reports_bench) on the file's last day, so it
// opens on its last month (~42,000 bills) as the register opens on its last 30 days; then its range set to both
// of its years. The times until the Overview's KPI tiles show and until every area of the tab shown has its
// result; then each other tab chosen in turn, as the owner looks at them, timed until its areas have theirs; each
// area's time; every tab is the opening and those waits together. Both set against the same figures read by hand as
// plain SQL through the raw C API on the same file, in the same run. Targets: the last month at most 1.5 times by
// hand; both years' first figures within a second and every tab within five.
//
//   build/bench/reports_screen_bench      (REPORTS_BENCH_DB names the file, as for reports_bench)
//   valgrind --tool=callgrind --instr-atstart=no build/bench/reports_screen_bench --last-month
//       the last month only, one dump per figure and side ("screen first figures", "screen every tab",
//       "by hand first figures", "by hand every area"); their sums and ratios:
//       bench/reports_screen_instructions.sh build/bench/reports_screen_bench
#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/core_providers.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/reports_screen.h"

#include "million_bills_file.h"
#include "raw_sqlite_file.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(what)
#define RUNNING_ON_VALGRIND 0
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace morvado;

const QDate kFirstDay(2023, 4, 1);
const QDate kLastDay(2025, 3, 31);

std::vector<ReportArea*> areasOf(QWidget* root) {
  std::vector<ReportArea*> areas;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (auto* area = dynamic_cast<ReportArea*>(widget)) areas.push_back(area);
  }
  return areas;
}

// The file's last day at noon, with the real clock's timers.
class LastDayOfTheFile final : public Clock {
 public:
  QDateTime now() const override { return QDateTime(kLastDay, QTime(12, 0)); }
  Subscription singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return real_.singleShot(delay, std::move(fire));
  }
  Subscription periodic(std::chrono::milliseconds interval, std::function<void()> fire) override {
    return real_.periodic(interval, std::move(fire));
  }

 private:
  SystemClock real_;
};

using Areas = std::set<const ReportArea*>;

Areas settledAreas(QWidget* root) {
  Areas settled;
  for (const ReportArea* area : areasOf(root)) {
    if (area->state() != ReportArea::State::waiting) settled.insert(area);
  }
  return settled;
}

struct ScreenTimes {
  qint64 firstFigures = -1;
  qint64 everyArea = -1;  // of the tab shown
  qint64 everyTab = -1;
};

// Runs the event loop from `timer`'s start until every area built has its result, looking every 5 ms from a
// timer (the loop sleeps between looks, so the wait takes next to none of the UI thread it times; under valgrind
// every 100 ms); gives the first figures' and every area's times and prints when each area but the `earlier` ones
// got its result. The areas are those of the pages built when it is called: a page is built as it is chosen.
// `atFirstFigures` runs as soon as the KPI tiles are seen.
ScreenTimes waitForFigures(ReportsScreen& screen, const QElapsedTimer& timer, const char* name,
                           const Areas& earlier = {}, const std::function<void()>& atFirstFigures = {}) {
  std::vector<QPointer<ReportArea>> watched;
  for (ReportArea* area : areasOf(&screen)) watched.emplace_back(area);
  qint64 firstFigures = -1;
  std::map<QString, qint64> settled;
  bool done = false;
  QEventLoop loop;
  auto lookOnce = [&] {
    const bool hadFirstFigures = firstFigures >= 0;
    done = !watched.empty();
    for (const QPointer<ReportArea>& area : watched) {
      if (!area) continue;
      if (area->state() == ReportArea::State::waiting) {
        done = false;
        continue;
      }
      if (!earlier.contains(area.data())) settled.try_emplace(area->objectName(), timer.elapsed());
      if (firstFigures < 0 && area->objectName() == QStringLiteral("summaryArea")) firstFigures = timer.elapsed();
    }
    if (!hadFirstFigures && firstFigures >= 0 && atFirstFigures) atFirstFigures();
    if (done) loop.quit();
  };
  lookOnce();
  QTimer look;
  look.setInterval(RUNNING_ON_VALGRIND ? 100 : 5);
  QObject::connect(&look, &QTimer::timeout, &loop, lookOnce);
  look.start();
  if (!done) loop.exec();
  const qint64 everyArea = timer.elapsed();
  std::printf("%-30s first figures %6lld ms, every area %6lld ms\n", name, static_cast<long long>(firstFigures),
              static_cast<long long>(everyArea));
  std::vector<std::pair<qint64, QString>> inOrder;
  for (const auto& [area, at] : settled) inOrder.emplace_back(at, area);
  std::sort(inOrder.begin(), inOrder.end());
  for (const auto& [at, area] : inOrder) std::printf("    %-20s %6lld ms\n", qPrintable(area), static_cast<long long>(at));
  return {firstFigures, everyArea, everyArea};
}

// Chooses each tab after the first in turn, as the owner looks at them, each timed from its choice until its areas
// have their results; gives those waits together.
qint64 chooseEveryOtherTab(ReportsScreen& screen) {
  qint64 waited = 0;
  for (int tab = 1; tab < screen.tabBar()->count(); ++tab) {
    const Areas earlier = settledAreas(&screen);
    const QString title = screen.tabBar()->tabText(tab).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QByteArray name = "  tab " + title.toUtf8();
    QElapsedTimer timer;
    timer.start();
    screen.tabBar()->setCurrentIndex(tab);
    waited += waitForFigures(screen, timer, name.constData(), earlier).everyArea;
  }
  return waited;
}

// The counted bills and their lines of both tables, for the statements by hand (?1 and ?2: the range).
QByteArray countedBills(const char* columns) {
  const QByteArray where = " WHERE bill_date_time >= ?1 AND bill_date_time < ?2 AND (status IS NULL OR status != "
                           "'voided')";
  return QByteArray("SELECT ") + columns + " FROM bills" + where + " UNION ALL SELECT " + columns +
         " FROM archived_bills" + where;
}
QByteArray countedLines(const char* columns) {
  const QByteArray where = " WHERE b.bill_date_time >= ?1 AND b.bill_date_time < ?2 AND (b.status IS NULL OR "
                           "b.status != 'voided')";
  return QByteArray("SELECT ") + columns + " FROM bill_items l JOIN bills b ON b.id = l.bill_id" + where +
         " UNION ALL SELECT " + columns + " FROM archived_bill_items l JOIN archived_bills b ON b.id = l.bill_id" +
         where;
}

// The KPI tiles' figures: the bills' sales and count, and the item sold for most.
std::vector<QByteArray> summaryStatements() {
  return {"SELECT COUNT(*), SUM(total_amount) FROM (" + countedBills("total_amount") + ")",
          "SELECT item_name, SUM(total) AS revenue FROM (" + countedLines("l.item_name, l.total") +
              ") GROUP BY item_name ORDER BY revenue DESC, item_name LIMIT 1"};
}

// The rest of the six tabs' figures as plain SQL: the daily series (streamed), the newest bills, the categories,
// the HSN codes, the tenders, the top items, the tables and their tickets, the profit and the stock.
std::vector<QByteArray> otherAreasStatements() {
  return {
      countedBills("bill_date_time, total_amount"),
      "SELECT * FROM (" + countedBills("*") + ") ORDER BY bill_date_time DESC, id DESC LIMIT 50",
      "SELECT c.name, SUM(x.total) FROM (" + countedLines("l.item_id, l.total") +
          ") x JOIN items i ON i.id = x.item_id JOIN categories c ON c.id = i.category_id GROUP BY c.name",
      "SELECT hsn, SUM(quantity), SUM(total), SUM(total * 100 / (100 + rate)) FROM (" +
          countedLines("l.hsn_code AS hsn, l.quantity, l.total, l.tax_percent AS rate") + ") GROUP BY hsn",
      "SELECT TRIM(payment_mode) AS mode, COUNT(*), SUM(total_amount) FROM (" +
          countedBills("payment_mode, total_amount") + ") GROUP BY mode",
      "SELECT item_name, SUM(quantity), SUM(total) AS revenue FROM (" +
          countedLines("l.item_name, l.quantity, l.total") + ") GROUP BY item_name ORDER BY revenue DESC LIMIT 15",
      "SELECT TRIM(table_label) AS label, COUNT(*), SUM(total_amount) FROM (" +
          countedBills("table_label, total_amount") + ") GROUP BY label",
      "SELECT bill_id, staff_name FROM kot_tickets WHERE bill_id IN (SELECT id FROM (" + countedBills("id") + "))",
      "SELECT COUNT(*), SUM(total_amount - tax_amount) FROM (" + countedBills("total_amount, tax_amount") + ")",
      "SELECT TOTAL(cost * qty) FROM (" + countedLines("l.cost_price AS cost, l.quantity AS qty") + ")",
      "SELECT COUNT(*), SUM(price * stock_qty) FROM items WHERE is_active = 1",
  };
}

// Runs the statements one after another by hand through the raw C API over `range`; gives the time they took.
// Under callgrind their run is counted alone, as the dump `counted`.
qint64 handWrittenMillis(RawSqliteFile& raw, const std::vector<QByteArray>& statements, const ReportRange& range,
                         const char* counted) {
  std::vector<sqlite3_stmt*> prepared;
  for (const QByteArray& sql : statements) prepared.push_back(raw.prepare(sql.constData()));
  QElapsedTimer timer;
  timer.start();
  CALLGRIND_START_INSTRUMENTATION;
  for (sqlite3_stmt* statement : prepared) {
    if (raw.api().bindParameterCount(statement) >= 2) {
      raw.api().bindInt64(statement, 1, range.fromSeconds());
      raw.api().bindInt64(statement, 2, range.toSeconds());
    }
    while (raw.api().step(statement) == SQLITE_ROW) {
    }
    raw.api().reset(statement);
  }
  const qint64 took = timer.elapsed();
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT(counted);
  return took;
}

struct ByHand {
  qint64 firstFigures = 0;
  qint64 everyArea = 0;
};

ByHand byHand(const QString& file, const ReportRange& range) {
  RawSqliteFile raw(file);
  ByHand times;
  times.firstFigures = handWrittenMillis(raw, summaryStatements(), range, "by hand first figures");
  times.everyArea = times.firstFigures + handWrittenMillis(raw, otherAreasStatements(), range, "by hand every area");
  return times;
}

void printAgainst(const char* name, const ScreenTimes& screen, const ByHand& floor) {
  std::printf("%-30s screen: first figures %6lld ms, every tab %6lld ms; by hand: %6lld ms, %6lld ms; "
              "ratios %.2f / %.2f\n",
              name, static_cast<long long>(screen.firstFigures), static_cast<long long>(screen.everyTab),
              static_cast<long long>(floor.firstFigures), static_cast<long long>(floor.everyArea),
              static_cast<double>(screen.firstFigures) / static_cast<double>(std::max<qint64>(floor.firstFigures, 1)),
              static_cast<double>(screen.everyTab) / static_cast<double>(std::max<qint64>(floor.everyArea, 1)));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The last month alone, as under callgrind: both years would take it hours.
  const bool lastMonthOnly = application.arguments().contains(QStringLiteral("--last-month"));
  const QString source = millionbills::fileName();
  if (!QFile::exists(source)) {
    std::fprintf(stderr, "No benchmark file at %s: run build/bench/reports_bench first.\n", qPrintable(source));
    return 1;
  }
  {
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    QDir().mkpath(paths.dataDir);
    QDir().mkpath(paths.documentsDir);
    QDir().mkpath(paths.tempDir);
    // The benchmark's file is a finished cache (no write-ahead log), so a plain copy is a whole database.
    const QString copy = QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
    if (!QFile::copy(source, copy)) {
      std::fprintf(stderr, "Could not copy %s\n", qPrintable(source));
      return 1;
    }
    ProviderContainer container({appPathsProvider.overrideWithValue(paths),
                                 clockProvider.overrideWithValue(std::make_shared<LastDayOfTheFile>())});
    // Both connections open and the look's holders loaded before the screen, as the register's start and its
    // dashboard leave them.
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    runTaskToCompletion(BillStorageQueries::revenueAndCount(database->reports(), ReportRange::days(QDate(2020, 1, 1),
                                                                                                  QDate(2020, 1, 1))));
    container.read(themeModeProvider);
    container.read(currencyProvider);
    // The fonts loaded and a window painted, as the register's start leaves them before Reports is opened.
    AppFonts::load();
    {
      QLabel painted(QStringLiteral("Reports & Analytics"));
      painted.show();
      painted.grab();
    }
    runTaskToCompletion(SystemClock().delay(std::chrono::milliseconds(500)));
    const ReportRange lastMonth = ReportRange::days(kLastDay.addDays(-30), kLastDay);
    const ReportRange twoYears = ReportRange::days(kFirstDay, kLastDay);
    ScreenTimes opening;
    ScreenTimes bothYears;
    {
      QElapsedTimer timer;
      timer.start();
      CALLGRIND_START_INSTRUMENTATION;
      ReportsScreen screen(container, [](const QString&) {});
      screen.resize(1200, 900);
      screen.show();
      opening = waitForFigures(screen, timer, "opening (last month, ~42,000)", {},
                               [] { CALLGRIND_DUMP_STATS_AT("screen first figures"); });
      opening.everyTab = opening.everyArea + chooseEveryOtherTab(screen);
      CALLGRIND_STOP_INSTRUMENTATION;
      CALLGRIND_DUMP_STATS_AT("screen every tab");
      if (!lastMonthOnly) {
        screen.tabBar()->setCurrentIndex(0);
        timer.restart();
        screen.setRange(kFirstDay, kLastDay);
        // The pages of the month go now, so only the new ones are watched.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bothYears = waitForFigures(screen, timer, "two years (1,000,000)");
        bothYears.everyTab = bothYears.everyArea + chooseEveryOtherTab(screen);
      }
    }
    // The same figures by hand on the same file, after the screen, so both read a file the cache has seen.
    printAgainst("last month", opening, byHand(copy, lastMonth));
    if (!lastMonthOnly) printAgainst("two years", bothYears, byHand(copy, twoYears));
    std::printf("targets: last month at most 1.5 times by hand; two years first figures within 1000 ms and every "
                "tab within 5000 ms\n");
  }
  QThreadPool::globalInstance()->waitForDone();
  return 0;
}
