// How soon the reports screen shows its first figures over a register of 1,000,000 bills: the screen opened on
// a copy of the reports benchmark's file (build it first with build/bench/reports_bench), its range set to the
// file's last month and then to both of its years; the times until the Overview's KPI tiles show and until every
// area of the five tabs has its result. Target: first figures within one second.
//
//   build/bench/reports_screen_bench      (REPORTS_BENCH_DB names the file, as for reports_bench)
#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/app_paths.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/reports_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>

namespace {

using namespace morvado;

QString benchFile() {
  const QByteArray given = qgetenv("REPORTS_BENCH_DB");
  if (!given.isEmpty()) return QString::fromLocal8Bit(given);
  return QDir::temp().filePath(QStringLiteral("morvado_reports_bench.sqlite"));
}

std::vector<ReportArea*> areasOf(QWidget* root) {
  std::vector<ReportArea*> areas;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (auto* area = dynamic_cast<ReportArea*>(widget)) areas.push_back(area);
  }
  return areas;
}

void measure(ReportsScreen& screen, QDate first, QDate last, const char* name) {
  QElapsedTimer timer;
  timer.start();
  screen.setRange(first, last);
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
  std::printf("%-22s first figures %6lld ms, every area %6lld ms\n", name, static_cast<long long>(firstFigures),
              static_cast<long long>(timer.elapsed()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString source = benchFile();
  if (!QFile::exists(source)) {
    std::fprintf(stderr, "No benchmark file at %s: run build/bench/reports_bench first.\n", qPrintable(source));
    return 1;
  }
  int code = 0;
  {
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    QDir().mkpath(paths.dataDir);
    QDir().mkpath(paths.documentsDir);
    QDir().mkpath(paths.tempDir);
    // The benchmark's file is a finished cache (no write-ahead log), so a plain copy is a whole database.
    if (!QFile::copy(source, QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName)))) {
      std::fprintf(stderr, "Could not copy %s\n", qPrintable(source));
      return 1;
    }
    ProviderContainer container({appPathsProvider.overrideWithValue(paths)});
    {
      ReportsScreen screen(container, [](const QString&) {});
      screen.resize(1200, 900);
      screen.show();
      measure(screen, QDate(2025, 3, 1), QDate(2025, 3, 31), "one month (~42,000)");
      measure(screen, QDate(2023, 4, 1), QDate(2025, 3, 31), "two years (1,000,000)");
    }
  }
  QThreadPool::globalInstance()->waitForDone();
  return code;
}
