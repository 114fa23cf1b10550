// How soon the reports screen shows its first figures over a register of 1,000,000 bills: the screen opened on
// a copy of the reports benchmark's file (build it first with build/bench/reports_bench) on the file's last day,
// so it opens on its last month (~42,000 bills) as the register opens on its last 30 days; then its range set to
// both of its years. The times until the Overview's KPI tiles show and until every area of the six tabs has its
// result, and the first figures set against the same figures (sales, bills, top item) read by hand through the
// raw C API, in the same run. Target: first figures within one second of opening, at most three times the
// hand-written reads (the rest is the six tabs built on the UI thread).
//
//   build/bench/reports_screen_bench      (REPORTS_BENCH_DB names the file, as for reports_bench)
#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/core_providers.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/run_task.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/reports_screen.h"

#include "million_bills_file.h"
#include "raw_sqlite_file.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cstdio>

namespace {

using namespace morvado;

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

// Runs the event loop from `timer`'s start until every area has its result; gives the first figures' time.
qint64 waitForFigures(ReportsScreen& screen, const QElapsedTimer& timer, const char* name) {
  qint64 firstFigures = -1;
  for (;;) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::vector<ReportArea*> areas = areasOf(&screen);
    for (ReportArea* area : areas) {
      if (firstFigures < 0 && area->objectName() == QStringLiteral("summaryArea") &&
          area->state() != ReportArea::State::waiting) {
        firstFigures = timer.elapsed();
      }
    }
    const bool done = !areas.empty() && std::none_of(areas.begin(), areas.end(), [](ReportArea* area) {
      return area->state() == ReportArea::State::waiting;
    });
    if (done) break;
  }
  std::printf("%-30s first figures %6lld ms, every area %6lld ms\n", name, static_cast<long long>(firstFigures),
              static_cast<long long>(timer.elapsed()));
  return firstFigures;
}

// The KPI tiles' figures by hand: one statement for the bills' sales and count, one for the item sold for most.
qint64 handWrittenSummaryMillis(const QString& file, const ReportRange& range) {
  RawSqliteFile raw(file);
  const QByteArray counted =
      "bill_date_time >= ?1 AND bill_date_time < ?2 AND (status IS NULL OR status != 'voided')";
  const QByteArray countedLines =
      "b.bill_date_time >= ?1 AND b.bill_date_time < ?2 AND (b.status IS NULL OR b.status != 'voided')";
  const QByteArray sales = "SELECT COUNT(*), SUM(total_amount) FROM (SELECT total_amount FROM bills WHERE " + counted +
                           " UNION ALL SELECT total_amount FROM archived_bills WHERE " + counted + ")";
  const QByteArray top =
      "SELECT item_name, SUM(total) AS revenue FROM (SELECT l.item_name, l.total FROM bill_items l JOIN bills b ON "
      "b.id = l.bill_id WHERE " +
      countedLines +
      " UNION ALL SELECT l.item_name, l.total FROM archived_bill_items l JOIN archived_bills b ON b.id = l.bill_id "
      "WHERE " +
      countedLines + ") GROUP BY item_name ORDER BY revenue DESC, item_name LIMIT 1";
  sqlite3_stmt* statements[] = {raw.prepare(sales.constData()), raw.prepare(top.constData())};
  QElapsedTimer timer;
  timer.start();
  for (sqlite3_stmt* statement : statements) {
    raw.api().bindInt64(statement, 1, range.fromSeconds());
    raw.api().bindInt64(statement, 2, range.toSeconds());
    while (raw.api().step(statement) == SQLITE_ROW) {
    }
    raw.api().reset(statement);
  }
  return timer.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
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
    runTaskToCompletion(SystemClock().delay(std::chrono::milliseconds(500)));
    const qint64 byHand = handWrittenSummaryMillis(copy, ReportRange::days(kLastDay.addDays(-30), kLastDay));
    qint64 opening = 0;
    {
      QElapsedTimer timer;
      timer.start();
      ReportsScreen screen(container, [](const QString&) {});
      screen.resize(1200, 900);
      screen.show();
      opening = waitForFigures(screen, timer, "opening (last month, ~42,000)");
      timer.restart();
      screen.setRange(QDate(2023, 4, 1), kLastDay);
      // The pages of the month go now, so only the new ones are watched.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      waitForFigures(screen, timer, "two years (1,000,000)");
    }
    std::printf("hand-written first figures %lld ms; opening/hand-written ratio: %.2f (target: at most 3, and "
                "opening at most 1000 ms)\n",
                static_cast<long long>(byHand), static_cast<double>(opening) / static_cast<double>(std::max<qint64>(byHand, 1)));
  }
  QThreadPool::globalInstance()->waitForDone();
  return 0;
}
