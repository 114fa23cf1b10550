// Start-up of the register, from the process's start to the first frame
// painted with its home page's figures, on folders whose catalogue holds 0,
// 5,000 and 50,000 items (25 categories each, written before the start as in
// a shop that has run for a while), beside a bare Qt window of the same size
// built with the same compiler (build/bench/startup_bare_window). Each start
// is a child process, offscreen; the rounds interleave the four, and the
// medians are compared. The register's child is this program with --child:
// it starts the app as its entry does (fonts, the root app at 1366 x 768).
//
//   build/bench/startup_bench [--repeat 10]        the goal: 50,000 items at most 1.5x an empty catalogue
//   build/bench/startup_bench --prepare DIR 50000  a folder to profile one start on (--child DIR)
#include "register_till.h"

#include "core/utils/app_paths.h"
#include "core/utils/owner_only_files.h"
#include "core/widgets/app_fonts.h"
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QProcess>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace morvado;
using namespace morvado::bench;

constexpr int kCatalogueSizes[] = {0, 5000, 50000};

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Counts the paints of a window and everything in it.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && object->isWidgetType() &&
        (object == window_ || window_->isAncestorOf(static_cast<QWidget*>(object)))) {
      ++paints;
    }
    return false;
  }

 private:
  QWidget* window_;
};

QWidget* shownPage(const AppRoot& root) {
  auto* app = qobject_cast<PosApp*>(root.bootstrap()->current());
  return app && app->routerView() ? app->routerView()->currentPage() : nullptr;
}

// The register on `folder`, as the entry starts it; prints the clock once its home page is painted with figures.
int runRegister(const QString& folder, int argc, char** argv) {
  QApplication app(argc, argv);
  keepNewFilesToOwner();
  QCoreApplication::setApplicationName(QStringLiteral("Morvado"));
  AppFonts::load();
  AppRoot root(std::vector<ProviderOverride>{appPathsProvider.overrideWithValue(AppPaths::under(folder))});
  root.resize(1366, 768);
  root.show();
  PaintCounter painted(&root);
  int paintsWhenShown = -1;
  while (paintsWhenShown < 0 || painted.paints == paintsWhenShown) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const auto* home = dynamic_cast<const DashboardScreen*>(shownPage(root));
    if (paintsWhenShown < 0 && home && home->shown() == DashboardScreen::Shown::data) paintsWhenShown = painted.paints;
  }
  std::printf("painted %lld\n", monotonicNs());
  std::fflush(stdout);
  _exit(0);
}

// A register's folder past its first run, with `items` in its catalogue.
void prepareFolder(const QString& folder, int items) {
  const AppPaths paths = AppPaths::under(folder);
  for (const QString& dir : {paths.dataDir, paths.documentsDir, paths.tempDir}) QDir().mkpath(dir);
  QFile preferences(QDir(paths.dataDir).filePath(QStringLiteral("preferences.json")));
  preferences.open(QIODevice::WriteOnly);
  preferences.write(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
  preferences.close();
  ProviderContainer seeding({appPathsProvider.overrideWithValue(paths)});
  const std::shared_ptr<AppDatabase> db = seeding.read(appDatabaseProvider);
  seedTillCatalogue(*db, items);  // the categories keep the sample catalogue out of an empty one
  runTaskToCompletion(db->close());
}

// Milliseconds from the child's start to the painted frame it reports; -1 when it reports none.
double timeStart(const QString& program, const QStringList& arguments) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const long long started = monotonicNs();
  child.start(program, arguments);
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    return -1;
  }
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const qsizetype at = output.indexOf(QStringLiteral("painted "));
  if (at < 0) return -1;
  const long long painted = output.mid(at + 8).section(QLatin1Char('\n'), 0, 0).toLongLong();
  return double(painted - started) / 1e6;
}

// Of the starts that reported a paint.
double median(std::vector<double> values) {
  std::erase_if(values, [](double value) { return value < 0; });
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && std::string(argv[1]) == "--child") return runRegister(QString::fromLocal8Bit(argv[2]), 1, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--prepare") {
    prepareFolder(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  const qsizetype at = app.arguments().indexOf(QStringLiteral("--repeat"));
  const int repeat = at >= 0 && at + 1 < app.arguments().size() ? std::max(1, app.arguments()[at + 1].toInt()) : 10;
  const QString self = QCoreApplication::applicationFilePath();

  QTemporaryDir folders;
  std::map<int, QString> folderOf;
  for (const int items : kCatalogueSizes) {
    folderOf[items] = folders.filePath(QString::number(items));
    prepareFolder(folderOf[items], items);
    timeStart(self, {QStringLiteral("--child"), folderOf[items]});  // the first start's own work, not timed
  }
  std::map<int, std::vector<double>> times;  // -1: the bare window
  for (int round = 0; round < repeat; ++round) {
    times[-1].push_back(timeStart(QStringLiteral(BARE_WINDOW), {}));
    for (const int items : kCatalogueSizes) {
      times[items].push_back(timeStart(self, {QStringLiteral("--child"), folderOf[items]}));
    }
  }
  const double bare = median(times[-1]);
  std::printf("start to first paint, median of %d\n", repeat);
  std::printf("%-26s %8.0f ms\n", "bare Qt window", bare);
  for (const int items : kCatalogueSizes) {
    const double ours = median(times[items]);
    std::printf("register, %6d items     %8.0f ms   %5.2fx the bare window   %5.2fx an empty catalogue\n", items, ours,
                ours / bare, ours / median(times[0]));
  }
  std::printf("goal: 50,000 items at most 1.5x an empty catalogue\n");
  return 0;
}
